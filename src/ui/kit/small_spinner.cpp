/*
 * Draws a spinner of fading spokes and builds the row that pairs it with a text. A timer advances
 * the step and asks for a repaint; it runs only while the spinner is both set to turn and visible,
 * which setTurning() and the show and hide events maintain together.
 */
#include "ui/kit/small_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

#include "ui/kit/colors.h"
#include "ui/kit/look.h"

namespace nork {

namespace {

constexpr int spokes = 12;

}  // namespace

SmallSpinner::SmallSpinner(QWidget* parent, const QColor& color)
    : QWidget(parent), color_(color.isValid() ? color : muted), timer_(new QTimer(this)) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  timer_->setInterval(80);
  connect(timer_, &QTimer::timeout, this, [this] {
    step_ = (step_ + 1) % spokes;
    update();
  });
}

void SmallSpinner::setTurning(bool turning) {
  if (turning_ == turning) return;
  turning_ = turning;
  // If the spinner is hidden, only the flag changes, and showEvent() starts the timer later.
  if (turning && isVisible())
    timer_->start();
  else
    timer_->stop();
}

void SmallSpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (turning_) timer_->start();
}

void SmallSpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

void SmallSpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double side = std::min(width(), height());
  p.translate(width() / 2.0, height() / 2.0);
  QPen pen;
  pen.setWidthF(side / 9.0);
  pen.setCapStyle(Qt::RoundCap);
  for (int i = 0; i < spokes; ++i) {
    // The spoke at the current step is darkest, the ones behind it fade.
    const int age = (step_ - i + spokes) % spokes;
    // With step 2, spoke 2 has age 0 and full strength, while spoke 11 has age (2 - 11 + 12) % 12
    // = 3 and gets 0.79. The oldest, age 11, still gets 0.23, so no spoke vanishes.
    pen.setColor(faded(color_, 1.0 - age * 0.07));
    p.setPen(pen);
    p.drawLine(QPointF(0, -side * 0.25), QPointF(0, -side * 0.45));
    // Rotations add up, so every spoke is drawn with the same upright line.
    p.rotate(360.0 / spokes);
  }
}

QWidget* busyLine(const QString& text, const QFont& font, const QColor& color, int spacing, QWidget* parent,
                  const QColor& spinner, QLabel** label) {
  auto* line = new QWidget(parent);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  row->addWidget(new SmallSpinner(line, spinner));
  QLabel* shown = plainLabel(text, font, color, line);
  row->addWidget(shown);
  // The label belongs to the row, so the caller's pointer is valid only while the row exists.
  if (label) *label = shown;
  return line;
}

}  // namespace nork
