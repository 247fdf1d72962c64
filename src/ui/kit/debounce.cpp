/*
 * Runs the action after a quiet spell, measured by the real timer or, once holdTime() is called,
 * by a counter that pass() reduces.
 */
#include "ui/kit/debounce.h"

namespace nork {

Debounce::Debounce(std::chrono::milliseconds wait, std::function<void()> action, QObject* parent)
    : QObject(parent), wait_(wait), action_(std::move(action)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(wait_);
  connect(&timer_, &QTimer::timeout, this, &Debounce::fire);
}

void Debounce::poke() {
  if (held_)
    left_ = wait_;
  else
    timer_.start();
}

void Debounce::cancel() {
  timer_.stop();
  left_ = std::chrono::milliseconds(-1);
}

bool Debounce::waiting() const {
  return held_ ? left_.count() >= 0 : timer_.isActive();
}

void Debounce::holdTime() {
  if (held_) return;
  held_ = true;
  const bool was = timer_.isActive();
  timer_.stop();
  // The wait restarts in full, however much of it had elapsed.
  if (was) left_ = wait_;
}

void Debounce::pass(std::chrono::milliseconds time) {
  if (!held_ || left_.count() < 0) return;
  left_ -= time;
  if (left_.count() > 0) return;
  // Cleared before the action runs, so a poke() from inside the action starts a wait that lasts.
  left_ = std::chrono::milliseconds(-1);
  fire();
}

void Debounce::fire() {
  if (action_) action_();
}

}  // namespace nork
