/*
 * Draws text chips and the widgets built on them. A ChipLook holds everything that decides a
 * chip's appearance: chipSize measures with it and paintChip draws with it, so a widget must give
 * both the same look. The look functions map a state to a ChipLook, and ChipButton leaves that
 * choice to its subclasses through look().
 */
#include "ui/kit/chips.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "core/constants.h"
#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"

namespace nork {

QSize chipSize(const QString& text, const ChipLook& look) {
  const QFontMetricsF metrics(look.font);
  const double w = metrics.horizontalAdvance(text) + look.padding.left() + look.padding.right();
  const double h = metrics.height() + look.padding.top() + look.padding.bottom();
  // Rounded up so a fraction never costs the text room: an advance of 41.3 with paddings of 7 and
  // 7 gives 55.3, so 56.
  return QSize(int(std::ceil(w)), int(std::ceil(h)));
}

void paintChip(QPainter& p, const QRectF& rect, const QString& text, const ChipLook& look) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.fillPath(continuousRect(rect, corner), look.background);
  p.setFont(look.font);
  p.setPen(look.text);
  p.drawText(rect.marginsRemoved(QMarginsF(look.padding)), Qt::AlignCenter | Qt::TextSingleLine, text);
  p.restore();
}

QColor kindColor(const QString& kind) {
  if (kind == QStringLiteral("Синхрон")) return green;
  if (kind == QStringLiteral("Виїзд")) return orange;
  return navy;
}

ChipLook kindTagLook(const QString& kind, bool on) {
  // The on state changes only the colours; font and padding stay the same, and KindTag::set relies
  // on that.
  const QColor color = kindColor(kind);
  return {kitFont(11, QFont::DemiBold), on ? navy : color, on ? QColor(Qt::white) : faded(color, 0.12),
          QMargins(7, 2, 7, 2)};
}

ChipLook pillLook(bool on) {
  // Off is white text on a faint white fill; on is navy text on solid white.
  return {kitFont(12, QFont::DemiBold), on ? navy : QColor(Qt::white),
          on ? QColor(Qt::white) : faded(Qt::white, 0.14), QMargins(10, 7, 10, 7)};
}

ChipLook actionLook(bool filled) {
  return {kitFont(13, QFont::DemiBold), filled ? QColor(Qt::white) : navy, filled ? navy : faded(navy, 0.08),
          QMargins(14, 8, 14, 8)};
}

KindTag::KindTag(const QString& kind, bool on, QWidget* parent) : QWidget(parent), kind_(kind), on_(on) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void KindTag::set(const QString& kind, bool on) {
  if (kind == kind_ && on == on_) return;
  // Compared before kind_ is overwritten. Only the text affects the size, so a change of on alone
  // needs just a repaint.
  const bool resized = kind != kind_;
  kind_ = kind;
  on_ = on;
  if (resized) updateGeometry();
  update();
}

QSize KindTag::sizeHint() const {
  return chipSize(kind_, kindTagLook(kind_, on_));
}

void KindTag::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintChip(p, QRectF(rect()), kind_, kindTagLook(kind_, on_));
}

ChipLabel::ChipLabel(QWidget* parent) : QLabel(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipLabel::setLook(const ChipLook& look) {
  look_ = look;
  // A new look can change font and padding, so the parent layout has to ask for the size again.
  updateGeometry();
  update();
}

void ChipLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintChip(p, QRectF(rect()), text(), look_);
}

// sizeHint and painting call look(), which is pure virtual here, so neither may run before the
// subclass is constructed.
ChipButton::ChipButton(const QString& text, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    // Calling an empty std::function throws, so a button without an action simply does nothing.
    if (action) action();
  });
}

QSize ChipButton::sizeHint() const {
  return chipSize(text(), look());
}

void ChipButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  paintChip(p, QRectF(rect()), text(), look());
}

Pill::Pill(const QString& text, bool on, std::function<void()> action, QWidget* parent)
    : ChipButton(text, std::move(action), parent), on_(on) {}

// A click does not toggle the pill by itself; the action or the owner has to call this. Both
// states have the same size, so a repaint is enough.
void Pill::setOn(bool on) {
  if (on == on_) return;
  on_ = on;
  update();
}

ChipLook Pill::look() const {
  return pillLook(on_);
}

Action::Action(const QString& text, bool filled, std::function<void()> action, QWidget* parent)
    : ChipButton(text, std::move(action), parent), filled_(filled) {}

ChipLook Action::look() const {
  return actionLook(filled_);
}

}  // namespace nork
