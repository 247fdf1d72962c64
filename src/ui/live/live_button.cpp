/*
 * Paints a flat button from a text, a font and two colours handed over in setLook. Measuring and
 * painting both pass the text through drawable, so the size fits the characters really drawn.
 */
#include "ui/live/live_button.h"

#include <QPainter>

#include "core/constants.h"
#include "ui/kit/shapes.h"
#include "ui/live/glyphs.h"

namespace nork {

LiveButton::LiveButton(QWidget* parent) : QAbstractButton(parent) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void LiveButton::setLook(const QString& text, const QFont& font, const QColor& fg, const QColor& fill) {
  // Only the text and the font affect the size hint; a change of colour repaints without a new
  // layout pass.
  const bool sized = text != this->text() || font != this->font();
  if (!sized && fg == fg_ && fill == fill_) return;
  setText(text);
  setFont(font);
  fg_ = fg;
  fill_ = fill;
  if (sized) updateGeometry();
  update();
}

void LiveButton::setPadding(const QMargins& padding) {
  padding_ = padding;
  updateGeometry();
}

QSize LiveButton::sizeHint() const {
  const QFontMetrics fm(font());
  return QSize(fm.horizontalAdvance(drawable(text())) + padding_.left() + padding_.right(),
               fm.height() + padding_.top() + padding_.bottom());
}

QSize LiveButton::minimumSizeHint() const {
  return sizeHint();
}

void LiveButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A fully transparent or unset fill leaves just the text.
  if (fill_.alpha() > 0) p.fillPath(continuousRect(QRectF(rect()), corner), fill_);
  p.setPen(fg_);
  p.setFont(font());
  p.drawText(rect().marginsRemoved(padding_), Qt::AlignCenter | Qt::TextSingleLine, drawable(text()));
}

}  // namespace nork
