/*
 * Draws the buttons and the rounded panel of the screenshot bars. The setters and the pointer
 * events change a flag and ask for a repaint, and paintEvent turns the flags into a background and
 * an opacity. sizeHint and paintEvent share the same font, symbol size and gaps, so a change to
 * one has to be made in the other.
 */
#include "ui/screenshot/shot_button.h"

#include <QEnterEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>

#include "ui/bar/bar_palette.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

constexpr int kSide = 32;
constexpr int kSymbolPx = 15;

QPixmap whiteSymbol(const QString& sym, int pixels, qreal dpr) {
  QPixmap pixmap = symbol(sym).pixmap(QSize(pixels, pixels), dpr);
  if (pixmap.isNull()) return pixmap;
  QPainter tint(&pixmap);
  // SourceIn keeps the symbol's alpha and replaces its colour, so the fill whitens the shape and
  // not the square around it.
  tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
  tint.fillRect(pixmap.rect(), BP::white());
  return pixmap;
}

}  // namespace

QColor shotPanelColor() {
  return BP::barGround();
}

void paintShotPanel(QPainter& painter, const QRectF& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(rect, 12, 12);
  painter.fillPath(shape, shotPanelColor());
  QPainterPath border;
  // Half of the 0.8 pen lies on each side of its path, so the 0.4 inset keeps the stroke within
  // the panel; the radius shrinks to match, 12 - 0.4 = 11.6.
  border.addRoundedRect(rect.adjusted(0.4, 0.4, -0.4, -0.4), 11.6, 11.6);
  painter.strokePath(border, QPen(BP::white(0.1), 0.8));
  painter.restore();
}

ShotBtn::ShotBtn(const QString& sym, const QString& tip, std::optional<QString> label, QWidget* parent)
    : QAbstractButton(parent), sym_(sym), label_(std::move(label)) {
  setToolTip(tip);
  setAccessibleName(label_.value_or(tip));
  setCursor(Qt::ArrowCursor);
  // A click must not pull the keyboard focus out of the editor's text field.
  setFocusPolicy(Qt::NoFocus);
}

void ShotBtn::setOn(bool on) {
  if (on_ == on) return;
  on_ = on;
  update();
}

void ShotBtn::setMain(bool main) {
  if (main_ == main) return;
  main_ = main;
  update();
}

QSize ShotBtn::sizeHint() const {
  if (!label_) return {kSide, kSide};
  const QFontMetrics metrics(kitFont(12, QFont::DemiBold));
  // A label 40 wide gives 10 + 15 + 6 + 40 + 10 = 81.
  return {std::max(kSide, 10 + kSymbolPx + 6 + metrics.horizontalAdvance(*label_) + 10), kSide};
}

void ShotBtn::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QColor fill = Qt::transparent;
  // The first match wins: the preferred destination hides the current-tool look, which hides the
  // hover look.
  if (main_)
    fill = BP::accent();
  else if (on_)
    fill = BP::white(0.22);
  else if (hot_)
    fill = BP::white(0.12);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 8, 8);
  p.fillPath(shape, fill);

  p.setOpacity(on_ || hot_ || main_ ? 1.0 : 0.8);
  const QPixmap icon = whiteSymbol(sym_, kSymbolPx, devicePixelRatioF());
  const QFont font = kitFont(12, QFont::DemiBold);
  const int labelWidth = label_ ? QFontMetrics(font).horizontalAdvance(*label_) : 0;
  const int contentWidth = kSymbolPx + (label_ ? 6 + labelWidth : 0);
  // At the hinted width of 81 a 40 wide label makes the content 61, so x is 10, the margin
  // sizeHint reserved.
  int x = (width() - contentWidth) / 2;
  if (!icon.isNull()) p.drawPixmap(QRect(x, (height() - kSymbolPx) / 2, kSymbolPx, kSymbolPx), icon);
  if (label_) {
    p.setFont(font);
    p.setPen(BP::white());
    p.drawText(QRect(x + kSymbolPx + 6, 0, labelWidth + 2, height()), Qt::AlignVCenter | Qt::AlignLeft,
               *label_);
  }
}

void ShotBtn::enterEvent(QEnterEvent* event) {
  hot_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void ShotBtn::leaveEvent(QEvent* event) {
  hot_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace nork
