#pragma once

// A small floating panel anchored at the button that opened it, closed by
// Escape or a click anywhere outside it (the desktop's popup behaviour).

#include <QFrame>

namespace nork {

class Popover : public QFrame {
  Q_OBJECT
 public:
  explicit Popover(QWidget* anchor);
  QWidget* anchor() const { return anchor_; }

  // Shows the panel just below the anchor, centred on it, kept on its screen
  // (above the anchor when there is no room below).
  void popUp();

 Q_SIGNALS:
  // Emitted whenever the panel goes away, however it was closed.
  void closed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* anchor_;
};

// Where a popover of `size` goes for an anchor at `anchor` (global
// coordinates) on a screen area `screen`.
QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& screen);

// The area of a rounded rectangle of `size`, for a window whose transparent
// corners would show black.
QRegion roundedMask(const QSize& size, double radius);

}  // namespace nork
