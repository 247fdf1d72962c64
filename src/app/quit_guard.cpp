#include "app/quit_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <algorithm>
#include <atomic>
#include <climits>
#include <csignal>
#include <thread>

#include "ai/ai_tool.h"
#include "core/dialogs.h"
#include "core/log.h"
#include "core/result.h"
#include "recorder/audio_finish.h"
#include "recorder/recorder.h"

namespace nork {

QuitDecision shouldTerminate(Recorder& recorder, QuitReason reason) {
  if (!recorder.started()) {
    const QDeadlineTimer bound(quitBoundMs);
    // A stopped recording still being joined is finished before the process
    // goes, if it can be within a moment.
    if (recorder.joining()) recorder.waitForFinish(QDeadlineTimer(AudioFinish::quitGraceMs));
    return {true, {}, bound};
  }
  if (reason == QuitReason::system) return {true, {}, QDeadlineTimer(quitBoundMs)};
  const int answer = askAlert({QStringLiteral("Іде запис наради"),
                               QStringLiteral("Зупинити запис і вийти з Nork?"),
                               {QStringLiteral("Лишитись"), QStringLiteral("Зупинити й вийти")}});
  if (answer != 1) return {false, {}, {}};
  const QDeadlineTimer bound(quitBoundMs);
  // The chunks stay where the next start finds and joins them if this fails.
  const auto halted = recorder.halt();
  if (!halted) return {true, {}, bound};
  return {true,
          AudioFinish::finishLater(halted->chunks, halted->base, Recorder::tmpDir(), halted->audible,
                                   halted->offset),
          bound};
}

void willTerminate(Recorder& recorder) {
  recorder.closeChunk();
}

namespace {

// Both ends stay open for the life of the process: a signal may come at any time.
int termFds[2] = {-1, -1};
const TermSignal* termOwner = nullptr;
// Wakes the watcher when a quit sets the process's end.
int wakeFds[2] = {-1, -1};
// The process's end in ms of the monotonic clock; 0 while none is set.
std::atomic<qint64> endAt{0};

void onTerm(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(termFds[1], &byte, 1);
  errno = saved;
}

// How long a SIGTERM may wait for the main thread to take it: the program
// ends within 2 s of one even while the main thread is held, say by the web
// engine starting up for a report.
constexpr int termGraceMs = 1500;
constexpr int termLetGoMs = 300;
// At a decided quit's end the joins and mixes were called off long before.
constexpr int endLetGoMs = 150;

bool termWaiting(int timeoutMs) {
  pollfd fd{termFds[0], POLLIN, 0};
  return ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN);
}

// What is left until the process's end, -1 while none is set.
int msToEnd() {
  const qint64 at = endAt.load();
  if (at == 0) return -1;
  return int(std::clamp<qint64>(at - QDeadlineTimer::current().deadline(), 0, INT_MAX));
}

// Ends the process, the way a quit ends it, tidy first.
[[noreturn]] void endNow(int letGoMs) {
  tidyBeforeAnAbruptEnd(letGoMs);
  ::_exit(0);
}

// Sleeps until a SIGTERM comes (true) or the process's end is due (false).
bool waitForTerm() {
  for (;;) {
    const int left = msToEnd();
    if (left == 0) return false;
    pollfd fds[2] = {{termFds[0], POLLIN, 0}, {wakeFds[0], POLLIN, 0}};
    if (::poll(fds, wakeFds[0] >= 0 ? 2 : 1, left) <= 0) continue;
    if (fds[1].revents & POLLIN) {
      char buffer[16];
      while (::read(wakeFds[0], buffer, sizeof buffer) > 0) {
      }
    }
    if (fds[0].revents & POLLIN) return true;
  }
}

// A SIGTERM is taken by the main thread's event loop. While nothing there
// reads it (a launch still under way, stuck, or a message window shown
// before the loop runs), the process ends here, the way a quit ends it; and
// once a quit is decided, it ends here at the quit's bound whatever holds it.
void watchTerm() {
  for (;;) {
    if (!waitForTerm()) endNow(endLetGoMs);
    const QDeadlineTimer grace(termGraceMs);
    while (termWaiting(0) && !grace.hasExpired() && msToEnd() != 0) ::usleep(20'000);
    if (termWaiting(0)) endNow(termLetGoMs);
    if (msToEnd() == 0) endNow(endLetGoMs);
  }
}

}  // namespace

void catchTerm() {
  if (termFds[0] >= 0) return;
  if (::pipe2(termFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    termFds[0] = termFds[1] = -1;
    return;
  }
  if (::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) wakeFds[0] = wakeFds[1] = -1;
  struct sigaction action = {};
  action.sa_handler = onTerm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  // A launcher may start us with SIGTERM blocked; one already pending arrives here.
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ::pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
  std::thread(watchTerm).detach();
}

void endProcessBy(QDeadlineTimer end) {
  catchTerm();
  const qint64 at = std::max<qint64>(1, end.deadline());
  qint64 was = endAt.load();
  while ((was == 0 || at < was) && !endAt.compare_exchange_weak(was, at)) {
  }
  if (wakeFds[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
  }
}

QDeadlineTimer processEnd() {
  const qint64 at = endAt.load();
  if (at == 0) return QDeadlineTimer(QDeadlineTimer::Forever);
  QDeadlineTimer end;
  end.setDeadline(at);
  return end;
}

void tidyBeforeAnAbruptEnd(int letGoMs) {
  AudioFinish::callOffAndWait(letGoMs);
  removeAiWorkFolder();
}

TermSignal::TermSignal(QObject* parent) : QObject(parent) {
  catchTerm();
  if (termOwner || termFds[0] < 0) return;
  owner_ = true;
  termOwner = this;
  auto* notifier = new QSocketNotifier(termFds[0], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &TermSignal::drain);
}

TermSignal::~TermSignal() {
  if (owner_) termOwner = nullptr;
}

void TermSignal::drain() {
  char buffer[64];
  while (::read(termFds[0], buffer, sizeof buffer) > 0) {
  }
  Q_EMIT received();
}

}  // namespace nork
