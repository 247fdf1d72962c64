/*
 * Draws a text label with an optional symbol on its left, without a frame. sizeHint() and
 * paintEvent() both measure through labelWidth(), so the size asked for and the centring agree.
 * Setters that change the measure also call updateGeometry(), while those that change only colour
 * or alignment just repaint.
 */
#include "ui/kit/text_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "ui/kit/look.h"

namespace nork {

TextButton::TextButton(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
    : QAbstractButton(parent), color_(color) {
  setText(text);
  setFont(font);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setColor(const QColor& color) {
  if (color == color_) return;
  color_ = color;
  update();
}

void TextButton::setDownColor(const QColor& color) {
  down_ = color;
  update();
}

void TextButton::setSymbol(const QString& symbol, int pixels, int gap) {
  symbol_ = symbol;
  symbolPixels_ = pixels;
  gap_ = gap;
  updateGeometry();
  update();
}

void TextButton::setPadding(const QMargins& padding) {
  padding_ = padding;
  updateGeometry();
  update();
}

void TextButton::setAlignment(Qt::Alignment alignment) {
  alignment_ = alignment;
  update();
}

double TextButton::labelWidth() const {
  double w = QFontMetricsF(font()).horizontalAdvance(text());
  if (!symbol_.isEmpty()) w += symbolPixels_ + gap_;
  return w;
}

QSize TextButton::sizeHint() const {
  const double line = std::max<double>(QFontMetricsF(font()).height(), symbol_.isEmpty() ? 0 : symbolPixels_);
  // Rounds up and adds a spare point so that fractional text widths are not cut: a label of 40.2
  // asks for 42 plus the padding.
  return {int(std::ceil(labelWidth())) + 1 + padding_.left() + padding_.right(),
          int(std::ceil(line)) + padding_.top() + padding_.bottom()};
}

void TextButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QColor color = isDown() && down_.isValid() ? down_ : color_;
  const QRectF inner = QRectF(rect()).marginsRemoved(padding_);
  double x = inner.left();
  // A frame narrower than the label starts it at the left edge instead of shifting it out of view.
  if (alignment_ & Qt::AlignHCenter) x += std::max(0.0, (inner.width() - labelWidth()) / 2);
  if (!symbol_.isEmpty()) {
    const QPixmap glyph = symbolPixmap(symbol_, symbolPixels_, color, devicePixelRatioF());
    // The whole glyph is scaled into a square in logical points, whatever its size in device
    // pixels.
    p.drawPixmap(QRectF(x, inner.center().y() - symbolPixels_ / 2.0, symbolPixels_, symbolPixels_), glyph,
                 QRectF(glyph.rect()));
    x += symbolPixels_ + gap_;
  }
  p.setFont(font());
  p.setPen(color);
  p.drawText(QRectF(x, inner.top(), std::max(0.0, inner.right() - x), inner.height()),
             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

}  // namespace nork
