#pragma once

// The floating bar itself: the orb and, while the bar is open, the capsule of
// tiles or the level wave, painted from the bar model. Clicks go out as tile
// ids through the model's `act`; it repaints only while something moves.

#include <QElapsedTimer>
#include <QList>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include "ui/bar/bar_tiles.h"

class QTimer;

namespace nork {

class CallMark;

class BarView : public QWidget {
  Q_OBJECT
 public:
  // `tiles`: what the desk tools offer the bar, the bar's own among them.
  BarView(BarModel& m, QList<BarTile> tiles, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

  // Where each element of the visible shell lies now, in the view's
  // coordinates: the tiles and separators of `items()` in order, the wave,
  // the orb. Empty rectangles for what is not shown.
  struct Layout {
    QRectF shell;
    QRectF orb;
    QRectF wave;
    QList<BarItem> items;
    QList<QRectF> rects;
  };
  Layout arrangement() const;
  // Whether a repaint is due on a timer; false for an idle bar.
  bool moving() const;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;
  bool event(QEvent* e) override;

 private:
  bool full() const;
  Layout layoutOf(bool full) const;
  QSizeF shellSize(bool full) const;
  void changed(BarField field);
  void pointer(QPointF at);
  void tick();
  void placeMark();
  // Tells the panel what is drawn, for its cut without a compositor.
  void keepMask();

  void paintCapsule(QPainter& p, const QRectF& r, double opacity) const;
  void paintTile(QPainter& p, const BarItem& item, const QRectF& r, bool hot, double opacity, double t) const;
  void paintWave(QPainter& p, const QRectF& r, double t) const;
  void paintOrb(QPainter& p, const QRectF& r, double t) const;

  BarModel& m_;
  QTimer* frames_;
  QElapsedTimer popClock_;    // since the tiles began to pop in
  QElapsedTimer closeClock_;  // since the open bar began to fade out
  QString hot_;               // id of the tile under the mouse
  bool inside_ = false;       // the mouse is over the visible shell
  CallMark* mark_;            // the call's pulse or ring over the orb
  QList<BarTile> tiles_;
};

}  // namespace nork
