#include "ui/board/field_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/kit/look.h"

namespace nork {

FieldLabel::FieldLabel(QWidget* parent) : QAbstractButton(parent), font_(kitFont(12, QFont::DemiBold)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFont(font_);
}

void FieldLabel::display(const QString& text, const QColor& color) {
  const bool resized = text != this->text();
  setText(text);
  setAccessibleName(text);
  color_ = color;
  if (resized) updateGeometry();
  update();
}

QSize FieldLabel::sizeHint() const {
  const QFontMetricsF metrics(font_);
  return {int(std::ceil(metrics.horizontalAdvance(text()))) + 1, int(std::ceil(metrics.height()))};
}

void FieldLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font_);
  p.setPen(color_);
  p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace nork
