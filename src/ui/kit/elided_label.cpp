/*
 * Draws one line of text, cut to the width the widget has at that moment. The full text still sets
 * the preferred size and the accessible name.
 */
#include "ui/kit/elided_label.h"

#include <QPainter>
#include <cmath>

namespace nork {

ElidedLabel::ElidedLabel(const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent), color_(color) {
  // Set on the widget so that font() gives measuring and painting the same font.
  setFont(font);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text) {
  if (text == text_) return;
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

void ElidedLabel::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

QString ElidedLabel::shown() const {
  return QFontMetricsF(font()).elidedText(text_, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const {
  const QFontMetricsF metrics(font());
  const QMargins m = contentsMargins();
  // Rounded up: a text 41.2 wide asks for 42, while 41 would elide it even at its preferred size.
  return {int(std::ceil(metrics.horizontalAdvance(text_))) + m.left() + m.right(),
          int(std::ceil(metrics.height())) + m.top() + m.bottom()};
}

QSize ElidedLabel::minimumSizeHint() const {
  const QFontMetricsF metrics(font());
  const QMargins m = contentsMargins();
  // A text narrower than the ellipsis, or an empty one, needs only its own width.
  const double least = std::min(metrics.horizontalAdvance(text_), metrics.horizontalAdvance(QChar(0x2026)));
  return {int(std::ceil(least)) + m.left() + m.right(), sizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setFont(font());
  p.setPen(color_);
  p.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown());
}

}  // namespace nork
