/*
 * Holds the editing state of one captured screen and turns its selection into the finished
 * picture. pick, undo and render call commitText first, so text still being typed becomes a mark
 * before they act. Marks move between the marks and redo lists, and publish() tells the views
 * after a change.
 */
#include "screenshot/shot_model.h"

#include <QPainter>

namespace nork {

namespace {

// Only horizontal space counts as blank: a line break is text the user typed.
bool horizontalSpace(QChar c) {
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

// An empty draft is blank too, since all_of is true for an empty range.
bool blank(const QString& text) {
  return std::all_of(text.begin(), text.end(), horizontalSpace);
}

}  // namespace

ShotModel::ShotModel(QImage image, QSizeF size, qreal scale, QList<QRectF> windows, QObject* parent)
    : QObject(parent), image(std::move(image)), size(size), scale(scale), windows(std::move(windows)) {}

void ShotModel::setSel(std::optional<QRectF> rect) {
  sel_ = rect;
  publish();
  if (rect && onActive) onActive(this);
}

void ShotModel::pick(ShotTool chosen) {
  commitText();
  // Picking the current tool again switches it off.
  tool = chosen == tool ? ShotTool::none : chosen;
  publish();
}

void ShotModel::commitText() {
  if (typing && !blank(draft)) {
    marks.append(ShotMark(ShotTool::text, color, {*typing}, draft));
    // A new mark ends the redo chain: marks undone earlier cannot come back after it.
    redo.clear();
  }
  typing.reset();
  draft.clear();
  publish();
}

void ShotModel::undo() {
  // Text being typed becomes a mark first and is then the one undone, so redoLast can bring it
  // back.
  commitText();
  if (marks.isEmpty()) return;
  redo.append(marks.takeLast());
  publish();
}

void ShotModel::redoLast() {
  if (redo.isEmpty()) return;
  marks.append(redo.takeLast());
  publish();
}

std::optional<QImage> ShotModel::render() {
  commitText();
  if (!sel_) return std::nullopt;
  const QRect r = sel_->toAlignedRect();
  if (r.width() < 2 || r.height() < 2) return std::nullopt;
  const QRect pixels = QRectF(r.x() * scale, r.y() * scale, r.width() * scale, r.height() * scale)
                           .toAlignedRect()
                           .intersected(image.rect());
  if (pixels.isEmpty()) return std::nullopt;
  const QImage cropped = image.copy(pixels);
  const QList<ShotMark> snapshot = marks;

  QImage out(qRound(r.width() * scale), qRound(r.height() * scale), QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return std::nullopt;
  // From here the painter works in points, so the marks need no scaling, only the shift by the
  // selection's corner.
  out.setDevicePixelRatio(scale);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(QRectF(0, 0, r.width(), r.height()), cropped);
  drawShotMarks(painter, snapshot, QPointF(r.topLeft()));
  painter.end();
  return out;
}

}  // namespace nork
