// Calls of conferencing applications: shown on the bar while they hold the
// microphone, offered for recording after a few seconds with a short-lived
// Ctrl+Return, and their recordings stopped once the call has ended.

#include <QStringList>
#include <QTimer>

#include "hotkeys/fixed_hotkeys.h"
#include "hotkeys/hotkey_registry.h"
#include "platform/mic_streams.h"
#include "platform/sounds.h"
#include "recorder/recorder.h"
#include "ui/bar/flow.h"

namespace nork {

namespace {

constexpr double offerAfter = 5;    // s a call is seen before it is offered
constexpr double keyLife = 60;      // s the offer's key stays grabbed
constexpr double takenWithin = 90;  // s: a recording this young is the call's
constexpr double goneAfter = 15;    // s without the call that end its recording
constexpr quint32 returnKeyCode = 36;

double secondsBetween(const QDateTime& from, const QDateTime& to) {
  return double(from.msecsTo(to)) / 1000.0;
}

}  // namespace

FlowCallSeams Flow::withRealCalls(FlowCallSeams given) {
  FlowCallSeams s = std::move(given);
  if (!s.micUsers) s.micUsers = flowMicUsers;
  if (!s.icon) s.icon = flowAppIcon;
  if (!s.title) s.title = flowWindowTitle;
  if (!s.now) s.now = [] { return QDateTime::currentDateTime(); };
  if (!s.play) s.play = [](const QString& sound) { playSound(sound); };
  if (!s.hasRecorder) s.hasRecorder = [this] { return bool(recorder_); };
  if (!s.started)
    s.started = [this] { return recorder_ ? recorder_->started() : std::optional<QDateTime>(); };
  if (!s.stop)
    s.stop = [this] {
      if (recorder_) recorder_->stop();
    };
  if (!s.startWithSystemAudio)
    s.startWithSystemAudio = [this] {
      if (!recorder_) return;
      // The call's other side is heard only through the system audio.
      recorder_->forceSys = true;
      recorder_->toggle();
    };
  return s;
}

void Flow::followCalls() {
  callsTimer_ = new QTimer(this);
  callsTimer_->setInterval(2000);
  connect(callsTimer_, &QTimer::timeout, this, &Flow::calls);
  // A stream that comes or goes is seen at once; the 2 s cadence starts afresh
  // from it, so a call's end is timed from when it really ended.
  connect(&MicStreams::shared(), &MicStreams::changed, this, [this] {
    if (!started_ || !callsTimer_) return;
    callsTimer_->stop();
    calls();
  });
  calls();
}

void Flow::calls() {
  if (!cfg_.calls) return;
  callPoll(callSeams_.micUsers());
  // Polls run only while time counts: a call is shown (its offer waits, its
  // title changes), or a call's recording runs or waits out its end.
  if (!callsTimer_) return;
  if (!bar_.call() && !offer_.counting())
    callsTimer_->stop();
  else if (!callsTimer_->isActive())
    callsTimer_->start();
}

void Flow::callPoll(const QList<FlowMicUser>& users) {
  if (!cfg_.calls) return;
  const QDateTime now = callSeams_.now();
  QStringList names;
  for (const FlowMicUser& u : users)
    if (!names.contains(u.name)) names << u.name;
  names.sort();

  const std::optional<QDateTime> started = callSeams_.started();
  const bool idle = !started;

  if (!users.isEmpty()) {
    const FlowMicUser& u = users.first();
    if (bar_.call() != u.name) {
      bar_.call.set(u.name);
      bar_.callIcon.set(callSeams_.icon(u));
    }
    offer_.seen(callSeams_.title(u.pid), !idle && secondsBetween(*started, now) < takenWithin);
  } else if (bar_.call()) {
    bar_.call.set(std::nullopt);
    bar_.callIcon.set(QIcon());
  }

  if (idle) {
    // A flag left from a call whose recording was stopped by hand would
    // otherwise stop the next, unrelated recording.
    offer_.idle();
  } else if (offer_.recordingIsCall()) {
    if (!users.isEmpty()) {
      offer_.stillThere();
    } else if (offer_.goneFor(now, goneAfter)) {
      callSeams_.stop();
      flash(QStringLiteral("Розмова скінчилась — запис зупинено, розшифровую"), 5);
    }
    return;
  }

  if (users.isEmpty()) {
    offer_.noCall();
    callKey(false);
    return;
  }
  if (!idle) {
    callKey(false);
    return;
  }
  const QString key = names.join(',');
  if (key == offer_.callAsked()) return;
  offer_.waiting(now);
  if (secondsBetween(*offer_.callSince(), now) < offerAfter) return;
  offer_.asked(key);
  if (cfg_.sound) callSeams_.play(QStringLiteral("Tink"));
  QString text = QStringLiteral("Почалась розмова в ") + names.join(QStringLiteral(" / "));
  if (!offer_.callCtx().isEmpty()) text += QStringLiteral(" · ") + offer_.callCtx().left(40);
  flash(text + QStringLiteral(" — Ctrl+Enter, щоб записати"), 8);
  callKey(true);
}

void Flow::callKey(bool on) {
  if (callKeyRef_) {
    HotKeys::releaseOwn(*callKeyRef_);
    callKeyRef_.reset();
  }
  if (!on) {
    if (bar_.callPulse()) bar_.callPulse.set(std::nullopt);
    return;
  }
  const QDateTime p = callSeams_.now();
  bar_.callPulse.set(p);
  // A refused key leaves the offer to the bar's call tile.
  callKeyRef_ = HotKeys::grabOwn(callHotKeyId, returnKeyCode, hotKeyControl);
  after_(keyLife, this, [this, p] {
    if (bar_.callPulse() != p) return;
    if (callKeyRef_) HotKeys::releaseOwn(*callKeyRef_);
    callKeyRef_.reset();
  });
}

void Flow::callRecord() {
  callKey(false);
  if (!callSeams_.hasRecorder() || callSeams_.started()) return;
  offer_.recordFor(false);
  callSeams_.startWithSystemAudio();
  QString text = QStringLiteral("Пишу дзвінок");
  if (bar_.call()) text += QStringLiteral(" у ") + *bar_.call();
  flash(text + QStringLiteral(": ви + співрозмовники. Скінчиться розмова — запис зупиниться сам"), 5);
}

}  // namespace nork
