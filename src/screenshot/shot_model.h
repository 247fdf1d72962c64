#pragma once

// The editor of one screen while the screenshot overlays are open: the frozen
// capture, the selection, the marks with their undo and redo lists, the tool,
// the colour and the text being typed. The overlay view draws it and changes it;
// the controller routes keys to it and asks it for the finished picture.

#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

#include "screenshot/shot_marks.h"

namespace nork {

class ShotModel : public QObject {
  Q_OBJECT

 public:
  // `image` is the whole screen at pixel size (`size` × `scale`); `windows` are
  // the window rectangles of this screen, front-most first, in its points.
  ShotModel(QImage image, QSizeF size, qreal scale, QList<QRectF> windows, QObject* parent = nullptr);

  const QImage image;
  const QSizeF size;
  const qreal scale;
  const QList<QRectF> windows;

  std::optional<QRectF> sel() const { return sel_; }
  // Every rectangle, also the same one again, makes this editor the active one.
  void setSel(std::optional<QRectF> rect);

  QList<ShotMark> marks;
  QList<ShotMark> redo;
  ShotTool tool = ShotTool::none;
  QColor color = shotColors().first();
  std::optional<QPointF> typing;
  QString draft;
  bool quick = false;

  std::function<void(ShotModel*)> onActive;
  // "clip", "folder", "link" or "cancel".
  std::function<void(const QString& action)> finish;

  void pick(ShotTool chosen);
  void commitText();
  void undo();
  void redoLast();
  // The selection with its marks at pixel size (its device pixel ratio is
  // `scale`); none without a selection of at least 2 × 2 points.
  std::optional<QImage> render();

  // Tells the views that fields changed; writers of the public fields call it.
  void publish() { Q_EMIT changed(); }

 Q_SIGNALS:
  void changed();

 private:
  std::optional<QRectF> sel_;
};

}  // namespace nork
