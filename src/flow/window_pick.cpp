#include "flow/window_pick.h"

#include <QSocketNotifier>
#include <QTimer>

#include "platform/screen_windows.h"

namespace nork {

namespace {

// A key that is down in `now` and was not in `before`.
bool newKey(const InputSample& before, const InputSample& now) {
  for (size_t i = 0; i < now.keys.size(); ++i)
    if (now.keys[i] & ~before.keys[i]) return true;
  return false;
}

}  // namespace

WindowPick::WindowPick(const QString& display, QObject* parent)
    : QObject(parent),
      input_(std::make_unique<ScreenInputPoll>(display)),
      events_(inputReader(display.isEmpty() ? nullptr : display.toLocal8Bit().constData())) {
  // Every press and release in order from here on, queued by the server
  // while the program is busy: a click or an Escape that is over before
  // anything could look is still seen.
  if (events_->follow()) {
    last_ = events_->state();
    primed_ = true;
    notifier_ = new QSocketNotifier(events_->fd(), QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &WindowPick::drain);
    // What the arming's round trip already took off the socket.
    QTimer::singleShot(0, this, &WindowPick::drain);
    return;
  }
  // Without XInput2's raw events: looks often enough that a quick click is
  // rarely missed between two.
  events_.reset();
  timer_ = new QTimer(this);
  timer_->setInterval(8);
  connect(timer_, &QTimer::timeout, this, &WindowPick::poll);
  timer_->start();
}

WindowPick::~WindowPick() = default;

void WindowPick::drain() {
  if (done_ || !events_) return;
  events_->drain([this](const InputSample& s) {
    const bool left = s.button(1) && !last_.button(1);
    const bool key = newKey(last_, s);
    last_ = s;
    if (!done_) act(left, key);
  });
}

void WindowPick::poll() {
  const auto state = input_->read();
  if (!state) {
    // The display went away: nothing can be picked any more.
    const auto cancel = cancelled;
    finish();
    if (cancel) cancel();
    return;
  }
  if (!primed_) {
    primed_ = true;
    leftWas = state->leftDown;
    keyWas = state->anyKeyDown;
    return;
  }
  const bool click = state->leftDown && !leftWas;
  const bool key = state->anyKeyDown && !keyWas;
  leftWas = state->leftDown;
  keyWas = state->anyKeyDown;
  act(click, key);
}

void WindowPick::act(bool click, bool key) {
  if (key) {
    const auto cancel = cancelled;
    finish();
    if (cancel) cancel();
  } else if (click) {
    // The pointer has not gone far since the press: clicks are made standing still.
    const auto state = input_->read();
    const auto pick = clicked;
    const auto cancel = cancelled;
    finish();
    if (!state) {
      if (cancel) cancel();
    } else if (pick) {
      pick(state->pointer);
    }
  }
}

void WindowPick::finish() {
  done_ = true;
  if (timer_) timer_->stop();
  if (notifier_) notifier_->setEnabled(false);
  deleteLater();
}

}  // namespace nork
