/*
 * Shows a formatted value beside two arrow buttons. Clicks go through stepUp() or stepDown() to
 * step(), which stores the value, redraws and then reports it, while setValue() stops after the
 * redraw. refresh() is the one place that brings the label and the arrows in line with value_.
 */
#include "ui/kit/stepper.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace nork {

Stepper::Stepper(int min, int max, int value, std::function<QString(int)> label, QWidget* parent)
    : QWidget(parent), min_(min), max_(max), value_(value), format_(std::move(label)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  label_ = new QLabel(this);
  row->addWidget(label_);
  auto* arrows = new QVBoxLayout;
  arrows->setSpacing(0);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  for (QToolButton* b : {up_, down_}) {
    b->setFixedSize(15, 10);
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    arrows->addWidget(b);
  }
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  up_->setAccessibleName(QStringLiteral("Більше"));
  down_->setAccessibleName(QStringLiteral("Менше"));
  row->addLayout(arrows);
  row->addStretch(1);
  connect(up_, &QToolButton::clicked, this, [this] { stepUp(); });
  connect(down_, &QToolButton::clicked, this, [this] { stepDown(); });
  // Calls format_ at once, so the label function must not be empty.
  refresh();
}

void Stepper::setValue(int value) {
  value_ = value;
  refresh();
}

QString Stepper::text() const {
  return label_->text();
}

// A value outside the range steps into it: up from below the range goes to
// its lowest value, never further down.
void Stepper::stepUp() {
  // With a range of 1 to 5, a value of -3 goes to max(-2, 1) = 1.
  if (value_ < max_) step(std::max(value_ + 1, min_));
}

void Stepper::stepDown() {
  if (value_ > min_) step(std::min(value_ - 1, max_));
}

void Stepper::step(int to) {
  value_ = to;
  refresh();
  // Called last, so a handler that reads value() or text() sees the new state.
  if (changed) changed(value_);
}

void Stepper::refresh() {
  label_->setText(format_(value_));
  up_->setEnabled(value_ < max_);
  down_->setEnabled(value_ > min_);
}

}  // namespace nork
