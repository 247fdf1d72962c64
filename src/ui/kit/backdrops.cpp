/*
 * Paints the window's surfaces with plain fills and gradients. Free functions do most of the
 * drawing on a given painter and rectangle, and the widgets mainly pass them their own rect, so
 * the same look can be painted elsewhere. SideGlass and SideGlassCard share paintSideGlass, which
 * itself starts from the flat tint of paintVisualGlass.
 */
#include "ui/kit/backdrops.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include "core/constants.h"
#include "core/graphemes.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

void paintBackdrop(QPainter& p, const QRectF& rect) {
  p.save();
  p.setClipRect(rect);
  p.fillRect(rect, page);
  // The band is a fixed 420 high whatever the height of the rectangle: navy2 falls at 210, and the
  // last stop equals the page fill, so no seam shows where the band ends.
  QLinearGradient band(rect.topLeft(), rect.topLeft() + QPointF(0, 420));
  band.setColorAt(0, navy);
  band.setColorAt(0.5, navy2);
  band.setColorAt(0.76, colorHex(0x4F83AB));
  band.setColorAt(1, page);
  p.fillRect(QRectF(rect.topLeft(), QSizeF(rect.width(), 420)), band);
  // The centre lies at (980, -40) from the top left corner. With radius 360 the glow spans 620 to
  // 1340 across and reaches 320 down; the clip cuts off whatever lies above the edge.
  const QPointF centre = rect.topLeft() + QPointF(620 + 360, -400 + 360);
  QRadialGradient glow(centre, 360);
  glow.setColorAt(0, faded(colorHex(0xA8DCF0), 0.3));
  glow.setColorAt(1, faded(colorHex(0xA8DCF0), 0));
  p.fillRect(QRectF(centre - QPointF(360, 360), QSizeF(720, 720)), glow);
  p.restore();
}

Backdrop::Backdrop(QWidget* parent) : QWidget(parent) {
  // Qt no longer clears the widget before painting, so paintEvent must cover every pixel; the page
  // fill in paintBackdrop does that.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void Backdrop::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintBackdrop(p, QRectF(rect()));
}

void paintVisualGlass(QPainter& p, const QRectF& rect) {
  p.fillRect(rect, colorHex(visualGlassTint));
}

void paintSideGlass(QPainter& p, const QRectF& rect) {
  paintVisualGlass(p, rect);
  p.fillRect(rect, faded(Qt::white, 0.42));
  QLinearGradient tint(rect.topLeft(), rect.bottomLeft());
  tint.setColorAt(0, faded(navy2, 0.2));
  tint.setColorAt(0.45, faded(navy2, 0));
  tint.setColorAt(1, faded(navy2, 0));
  p.fillRect(rect, tint);
}

SideGlass::SideGlass(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SideGlass::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintSideGlass(p, QRectF(rect()));
}

void paintPaneShadow(QPainter& p, const QRectF& rect, bool flip) {
  // Flipping only swaps the gradient's ends; the stops stay the same.
  QLinearGradient shade(flip ? rect.topRight() : rect.topLeft(), flip ? rect.topLeft() : rect.topRight());
  shade.setColorAt(0, faded(ink, 0.16));
  shade.setColorAt(0.5, faded(ink, 0.05));
  shade.setColorAt(1, faded(ink, 0));
  p.fillRect(rect, shade);
}

PaneShadow::PaneShadow(bool flip, QWidget* parent) : QWidget(parent), flip_(flip) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedWidth(stripWidth);
}

void PaneShadow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintPaneShadow(p, QRectF(rect()), flip_);
}

QColor avatarTone(const QString& name) {
  if (name == ownerName) return navy;
  qint64 sum = 0;
  // Only the sum counts, so names with the same letters in another order share a tone. "Аб" gives
  // 1040 + 1073 = 2113, and 2113 % 6 = 1 picks the second tone.
  for (char32_t scalar : name.toUcs4()) sum += qint64(scalar);
  return colorHex(avatarTones[size_t(sum % 6)]);
}

QString avatarLetter(const QString& name) {
  return leftGraphemes(name, 1).toUpper();
}

Avatar::Avatar(const QString& name, QWidget* parent) : QWidget(parent), name_(name) {
  setFixedSize(20, 20);
}

void Avatar::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  // The size is fixed, so a new name needs a repaint but no new layout.
  update();
}

void Avatar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(QRectF(rect()), 3), avatarTone(name_));
  p.setPen(Qt::white);
  p.setFont(kitFont(10, QFont::Bold));
  p.drawText(rect(), Qt::AlignCenter, avatarLetter(name_));
}

// The corners outside the rounded shape stay unpainted, so this widget must not claim opaque
// painting as SideGlass does.
void SideGlassCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 18, 18);
  p.setClipPath(shape);
  paintSideGlass(p, QRectF(rect()));
  // The clip follows the same outline as the border and would cut into its stroke if left on.
  p.setClipping(false);
  p.setPen(QPen(faded(Qt::white, 0.55), 0.5));
  p.setBrush(Qt::NoBrush);
  // Inset by half the 0.5 pen, so the whole stroke stays inside the widget.
  p.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 18, 18);
}

}  // namespace nork
