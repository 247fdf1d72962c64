/*
 * Paints an antialiased circle across a fixed square and repaints only when the colour really
 * changes.
 */
#include "ui/kit/dot.h"

#include <QPainter>

namespace nork {

Dot::Dot(int size, const QColor& color, QWidget* parent) : QWidget(parent), color_(color) {
  setFixedSize(size, size);
}

void Dot::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void Dot::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // Without a pen there is no outline around the fill.
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawEllipse(QRectF(rect()));
}

}  // namespace nork
