/*
 * Advances an angle on a timer and paints an arc over a faint ring, with the timer stopped while
 * the widget is hidden.
 */
#include "ui/meeting/busy_spinner.h"

#include <QPainter>
#include <QTimer>

#include "ui/kit/colors.h"

namespace nork {

BusySpinner::BusySpinner(const QColor& color, QWidget* parent, int size)
    : QWidget(parent), color_(color), timer_(new QTimer(this)) {
  setObjectName(QStringLiteral("spinner"));
  setFixedSize(size, size);
  timer_->setInterval(60);
  connect(timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void BusySpinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
  p.setPen(QPen(faded(color_, 0.2), 2));
  p.drawEllipse(r);
  p.setPen(QPen(color_, 2, Qt::SolidLine, Qt::RoundCap));
  // Qt counts in sixteenths of a degree, counterclockwise, so the minus sign turns the arc
  // clockwise; twelve 30-degree steps of 60 ms make a turn in 720 ms.
  p.drawArc(r, -angle_ * 16, 100 * 16);
}

void BusySpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  timer_->start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  timer_->stop();
}

}  // namespace nork
