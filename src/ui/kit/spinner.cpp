/*
 * Draws a quarter arc circling over a faint full ring. Each 40 ms tick moves it 30 degrees, so a
 * turn takes 12 ticks, or 480 ms.
 */
#include "ui/kit/spinner.h"

#include <QPainter>
#include <QTimer>

#include "ui/kit/colors.h"

namespace nork {

Spinner::Spinner(QWidget* parent, int size) : QWidget(parent), size_(size), timer_(new QTimer(this)) {
  setFixedSize(size, size);
  timer_->setInterval(40);
  connect(timer_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + 30) % 360;
    update();
  });
}

void Spinner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double pen = std::max(1.5, size_ / 8.0);
  // Insets the ring by a full pen width, since half the stroke falls outside the outline.
  const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
  p.setPen(QPen(faded(ink, 0.12), pen));
  p.drawEllipse(box);
  p.setPen(QPen(ink2, pen, Qt::SolidLine, Qt::RoundCap));
  // Qt counts arcs in sixteenths of a degree, anticlockwise; the minus sign makes the growing
  // angle turn clockwise.
  p.drawArc(box, -angle_ * 16, 90 * 16);
}

// Turns only while on screen, so a hidden one costs nothing.
void Spinner::showEvent(QShowEvent*) { timer_->start(); }
void Spinner::hideEvent(QHideEvent*) { timer_->stop(); }

}  // namespace nork
