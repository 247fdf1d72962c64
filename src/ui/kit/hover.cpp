/*
 * Adds hover feedback to widgets from outside, through event filters. HoverLevel eases a level
 * between 0 and 1 and calls changed() at each step; HoverFill paints a tint behind the content
 * from it, and HoverGlow brightens the rendered widget through a tracker of its own. RemoveX does
 * not use the level: it shows a small button at a chip's corner while the mouse is over either of
 * them.
 */
#include "ui/kit/hover.h"

#include <QCursor>
#include <QEvent>
#include <QPainter>
#include <QToolButton>
#include <QVariantAnimation>
#include <QWidget>
#include <algorithm>

#include "core/constants.h"
#include "ui/kit/colors.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tip.h"

namespace nork {

HoverLevel::HoverLevel(QWidget* widget)
    : QObject(widget), widget_(widget), animation_(new QVariantAnimation(this)) {
  widget->setAttribute(Qt::WA_Hover);
  widget->installEventFilter(this);
  animation_->setDuration(140);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    level_ = value.toDouble();
    changed();
  });
}

void HoverLevel::go(bool on) {
  if (on == on_) return;
  on_ = on;
  animation_->stop();
  // Starts from the level reached so far: leaving at 0.4 eases from 0.4 to 0 without a jump.
  animation_->setStartValue(level_);
  animation_->setEndValue(on ? 1.0 : 0.0);
  animation_->start();
}

bool HoverLevel::eventFilter(QObject* object, QEvent* event) {
  if (object == widget_) {
    if (event->type() == QEvent::Enter) go(true);
    // Hiding counts as leaving, so a widget hidden under the mouse does not stay lit.
    if (event->type() == QEvent::Leave || event->type() == QEvent::Hide) go(false);
  }
  return false;
}

QColor defaultHoverFill() {
  QColor fill = navy;
  fill.setAlphaF(0.05f);
  return fill;
}

HoverFill::HoverFill(QWidget* widget, const QColor& fill) : HoverLevel(widget), fill_(fill) {}

bool HoverFill::eventFilter(QObject* object, QEvent* event) {
  // Painted before the widget's own paint, so the fill lies behind its content.
  if (object == widget_ && event->type() == QEvent::Paint && level() > 0) {
    // This painter must end before the event goes on, since a widget takes one active painter at a
    // time.
    QPainter p(widget_);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = fill_;
    fill.setAlphaF(float(fill_.alphaF() * level()));
    p.fillPath(continuousRect(QRectF(widget_->rect()), corner), fill);
  }
  return HoverLevel::eventFilter(object, event);
}

void HoverFill::changed() {
  widget_->update();
}

HoverFill* hoverFill(QWidget* widget, const QColor& fill) {
  return new HoverFill(widget, fill);
}

// ---- glow

class HoverGlow::Tracker : public HoverLevel {
 public:
  Tracker(QWidget* widget, HoverGlow* glow) : HoverLevel(widget), glow_(glow) {}

 protected:
  void changed() override { glow_->update(); }

 private:
  HoverGlow* glow_;
};

HoverGlow::HoverGlow(QWidget* widget) : QGraphicsEffect(widget), tracker_(new Tracker(widget, this)) {
  // A widget holds one graphics effect, so this replaces the one it had.
  widget->setGraphicsEffect(this);
}

double HoverGlow::level() const {
  return tracker_->level();
}

// Expects 32-bit premultiplied pixels, where no channel exceeds alpha. The step is scaled by alpha
// and capped at it to keep that rule. With amount 0.2, `add` is 51; at alpha 128 the step is 25,
// and a red of 120 stops at 128 instead of reaching 145.
void brighten(QImage& image, double amount) {
  if (amount <= 0) return;
  const int add = int(std::lround(amount * 255));
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb px = line[x];
      const int a = qAlpha(px);
      if (a == 0) continue;
      const int step = add * a / 255;
      line[x] = qRgba(std::min(a, qRed(px) + step), std::min(a, qGreen(px) + step),
                      std::min(a, qBlue(px) + step), a);
    }
  }
}

void HoverGlow::draw(QPainter* painter) {
  // At rest the source is drawn directly, without the copy into an image.
  if (level() <= 0) {
    drawSource(painter);
    return;
  }
  QPoint offset;
  // `offset` is the pixmap's top left corner, so the brightened picture lands exactly where the
  // source would.
  const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
  QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  brighten(image, amount * level());
  painter->drawImage(offset, image);
}

HoverGlow* hoverGlow(QWidget* widget) {
  return new HoverGlow(widget);
}

// ---- remove badge

namespace {

class Badge : public QToolButton {
 public:
  using QToolButton::QToolButton;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintRemoveBadge(p, QRectF(rect()));
  }
};

}  // namespace

// The chip needs its parent by now: without one no badge is made, and the other methods only check
// for null.
RemoveX::RemoveX(QWidget* chip, std::function<void()> remove)
    : QObject(chip), chip_(chip), remove_(std::move(remove)) {
  chip->setAttribute(Qt::WA_Hover);
  chip->installEventFilter(this);
  if (chip->parentWidget()) {
    // A sibling above the chip, so half of it can stand outside the chip.
    badge_ = new Badge(chip->parentWidget());
    badge_->setObjectName(QStringLiteral("removeX"));
    badge_->setFixedSize(14, 14);
    setTip(badge_, QStringLiteral("Прибрати"));
    badge_->setCursor(Qt::ArrowCursor);
    badge_->setAutoRaise(true);
    badge_->setFocusPolicy(Qt::NoFocus);
    badge_->hide();
    // The badge is watched too, so that leaving it can hide it.
    badge_->installEventFilter(this);
    connect(badge_, &QToolButton::clicked, this, [this] {
      if (remove_) remove_();
    });
  }
}

void RemoveX::place() {
  if (!badge_) return;
  const QRect g = chip_->geometry();
  // QRect::right() is left + width - 1, hence the + 1. A chip at (10, 20), 80 wide, puts the badge
  // at (81, 15), 5 pixels beyond the chip's right and top edges.
  badge_->move(g.right() + 1 - 14 + 5, g.top() - 5);
  badge_->raise();
}

void RemoveX::show(bool on) {
  on_ = on;
  if (!badge_) return;
  place();
  badge_->setVisible(on && chip_->isVisible());
}

bool RemoveX::eventFilter(QObject* object, QEvent* event) {
  switch (event->type()) {
    case QEvent::Enter:
      show(true);
      break;
    case QEvent::Leave: {
      // Moving from the chip onto its badge, or back, keeps the badge.
      const QPoint global = QCursor::pos();
      QWidget* other = object == chip_ ? static_cast<QWidget*>(badge_) : chip_;
      const bool overOther =
          other && other->isVisible() && other->rect().contains(other->mapFromGlobal(global));
      if (!overOther) show(false);
      break;
    }
    case QEvent::Move:
    case QEvent::Resize:
      // The badge's own moves, which place() causes, are ignored.
      if (object == chip_) place();
      break;
    case QEvent::Hide:
      // As a sibling, the badge would otherwise stay visible after its chip is hidden.
      if (object == chip_) show(false);
      break;
    default:
      break;
  }
  return false;
}

}  // namespace nork
