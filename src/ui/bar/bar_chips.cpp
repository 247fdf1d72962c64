/*
 * Paints two rounded widgets from plain colours, widths and radii. BarChip computes its fixed size
 * from text, symbol and padding in sizeHint, and paintEvent repeats the same sums to place them,
 * so the two must change together. BarCard paints a ground and an edge, and reports its outline to
 * the FlowPanel it sits in whenever its geometry may have changed.
 */
#include "ui/bar/bar_chips.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/bar/flow_panel.h"
#include "ui/kit/look.h"

namespace nork {

BarChip::BarChip(const QString& text, const QFont& font, const QColor& ink, QWidget* parent)
    : QAbstractButton(parent), ink_(ink) {
  setText(text);
  setFont(font);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Only stores the values, asking for neither a repaint nor a new layout.
void BarChip::setTrailingSymbol(const QString& name, int pixels, const QColor& color) {
  symbol_ = name;
  symbolPixels_ = pixels;
  symbolColor_ = color;
}

QSize BarChip::sizeHint() const {
  const QFontMetricsF fm(font());
  double w = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
  // The gap of 4 is there only between a text and a symbol: a text 40 wide with a symbol of 12
  // takes 56, the symbol alone 12.
  if (!symbol_.isEmpty()) w += (w > 0 ? 4 : 0) + symbolPixels_;
  w += padding_.left() + padding_.right();
  const double h = std::max(fm.height(), double(symbolPixels_)) + padding_.top() + padding_.bottom();
  // Rounded up, so that a fractional text width is not cut off. The minimum width covers the
  // padding too.
  return QSize(std::max(minWidth_, int(std::ceil(w))), int(std::ceil(h)));
}

void BarChip::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect());
  if (fill_.alpha() > 0) {
    QPainterPath shape;
    shape.addRoundedRect(box, radius_, radius_);
    p.fillPath(shape, fill_);
  }
  if (borderWidth_ > 0 && border_.alpha() > 0) {
    // A stroke is centred on its path, so the path moves in by half the width to keep the border
    // inside the widget. With width 2 and radius 10 it is inset by 1 and has radius 9.
    const double half = borderWidth_ / 2;
    QPainterPath edge;
    edge.addRoundedRect(box.adjusted(half, half, -half, -half), radius_ - half, radius_ - half);
    p.strokePath(edge, QPen(border_, borderWidth_));
  }
  const QRectF inner = box.marginsRemoved(padding_.toMarginsF());
  const QFontMetricsF fm(font());
  const double textWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text());
  const double symbolWidth = symbol_.isEmpty() ? 0 : symbolPixels_ + (textWidth > 0 ? 4 : 0);
  // Text and symbol are centred as one group. In an inner width of 100, a text of 40 and a symbol
  // of 12 with its gap start at 22, and the symbol at 66.
  double x = inner.left() + (inner.width() - textWidth - symbolWidth) / 2;
  p.setFont(font());
  p.setPen(ink_);
  p.drawText(QRectF(x, inner.top(), textWidth + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
  if (!symbol_.isEmpty()) {
    x += textWidth + (textWidth > 0 ? 4 : 0);
    // The source rectangle counts in device pixels: a symbol of 16 at a ratio of 2 is taken from
    // 32 by 32 and stays sharp.
    const double dpr = devicePixelRatioF();
    p.drawPixmap(QRectF(x, inner.center().y() - symbolPixels_ / 2.0, symbolPixels_, symbolPixels_),
                 symbolPixmap(symbol_, symbolPixels_, symbolColor_, dpr),
                 QRectF(0, 0, symbolPixels_ * dpr, symbolPixels_ * dpr));
  }
}

BarCard::BarCard(const QColor& fill, const QColor& border, double borderWidth, double radius, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border), borderWidth_(borderWidth), radius_(radius) {
  // Leaves the corners outside the rounded shape see-through.
  setAttribute(Qt::WA_TranslucentBackground);
}

void BarCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  p.fillPath(shape, fill_);
  const double half = borderWidth_ / 2;
  QPainterPath edge;
  edge.addRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), radius_ - half, radius_ - half);
  p.strokePath(edge, QPen(border_, borderWidth_));
}

void BarCard::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  keepShape();
}

// The outline is reported in the panel's coordinates, so a move changes it even when the size
// stays.
void BarCard::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  keepShape();
}

void BarCard::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  keepShape();
}

void BarCard::keepShape() {
  // In any other window there is nobody to tell, and the card simply paints itself.
  auto* panel = qobject_cast<FlowPanel*>(window());
  if (!panel) return;
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), radius_, radius_);
  // The region is built in the card's own coordinates and then shifted by the card's position in
  // the panel.
  panel->keepShape(QRegion(shape.toFillPolygon().toPolygon()).translated(mapTo(panel, QPoint(0, 0))));
}

}  // namespace nork
