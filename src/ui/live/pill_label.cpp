/*
 * Draws a rounded fill behind a text label and behind a plain container box. Both ignore a look
 * they already have and skip the fill when its alpha is 0.
 */
#include "ui/live/pill_label.h"

#include <QPainter>

#include "core/constants.h"
#include "ui/kit/shapes.h"

namespace nork {

PillLabel::PillLabel(QWidget* parent) : QLabel(parent) {
  // Keeps text that looks like markup from being interpreted.
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillLabel::setPill(const QColor& fg, const QColor& fill, const QMargins& padding) {
  // Lets callers set the look on every tick without a repaint. The padding is compared with the
  // contents margins, where it is stored.
  if (fg == fg_ && fill == fill_ && padding == contentsMargins()) return;
  fg_ = fg;
  fill_ = fill;
  setContentsMargins(padding);
  QPalette pal = palette();
  pal.setColor(QPalette::WindowText, fg);
  setPalette(pal);
  update();
}

void PillLabel::paintEvent(QPaintEvent* event) {
  // The painter must end with this block before QLabel opens its own on the same widget. The fill
  // goes first, or it would cover the text.
  if (fill_.alpha() > 0) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(continuousRect(QRectF(rect()), corner), fill_);
  }
  QLabel::paintEvent(event);
}

}  // namespace nork

namespace nork {

FillBox::FillBox(const QColor& fill, QWidget* parent) : QWidget(parent), fill_(fill) {}

void FillBox::setFill(const QColor& fill) {
  if (fill == fill_) return;
  fill_ = fill;
  update();
}

void FillBox::paintEvent(QPaintEvent*) {
  if (fill_.alpha() == 0) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), corner), fill_);
}

}  // namespace nork
