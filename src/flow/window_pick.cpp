#include "flow/window_pick.h"

#include <QTimer>

#include "platform/screen_windows.h"

namespace nork {

WindowPick::WindowPick(const QString& display, QObject* parent)
    : QObject(parent), input_(std::make_unique<ScreenInputPoll>(display)), timer_(new QTimer(this)) {
  // Often enough that a quick click is not missed between two looks.
  timer_->setInterval(8);
  connect(timer_, &QTimer::timeout, this, &WindowPick::poll);
  timer_->start();
}

WindowPick::~WindowPick() = default;

void WindowPick::poll() {
  const auto state = input_->read();
  if (!state) {
    // The display went away: nothing can be picked any more.
    const auto cancel = cancelled;
    finish();
    if (cancel) cancel();
    return;
  }
  const bool click = primed_ && state->leftDown && !leftWas;
  const bool key = primed_ && state->anyKeyDown && !keyWas;
  primed_ = true;
  leftWas = state->leftDown;
  keyWas = state->anyKeyDown;
  if (key) {
    const auto cancel = cancelled;
    finish();
    if (cancel) cancel();
  } else if (click) {
    const auto pick = clicked;
    finish();
    if (pick) pick(state->pointer);
  }
}

void WindowPick::finish() {
  timer_->stop();
  deleteLater();
}

}  // namespace nork
