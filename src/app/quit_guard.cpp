#include "app/quit_guard.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <csignal>
#include <thread>

#include "core/dialogs.h"
#include "core/log.h"
#include "core/result.h"
#include "recorder/audio_finish.h"
#include "recorder/recorder.h"

namespace nork {

QuitDecision shouldTerminate(Recorder& recorder, QuitReason reason) {
  if (!recorder.started()) {
    // A stopped recording still being joined is finished before the process goes.
    if (recorder.joining()) recorder.waitForFinish();
    return {true, {}};
  }
  if (reason == QuitReason::system) return {true, {}};
  const int answer = askAlert({QStringLiteral("Іде запис наради"),
                               QStringLiteral("Зупинити запис і вийти з Nork?"),
                               {QStringLiteral("Лишитись"), QStringLiteral("Зупинити й вийти")}});
  if (answer != 1) return {false, {}};
  // The chunks stay where the next start finds and joins them if this fails.
  const auto halted = recorder.halt();
  if (!halted) return {true, {}};
  return {true, AudioFinish::finishLater(halted->chunks, halted->base, Recorder::tmpDir(), halted->audible,
                                         halted->offset)};
}

void willTerminate(Recorder& recorder) {
  recorder.closeChunk();
}

namespace {

// Both ends stay open for the life of the process: a signal may come at any time.
int termFds[2] = {-1, -1};
const TermSignal* termOwner = nullptr;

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

bool termWaiting(int timeoutMs) {
  pollfd fd{termFds[0], POLLIN, 0};
  return ::poll(&fd, 1, timeoutMs) > 0 && (fd.revents & POLLIN);
}

// A SIGTERM is taken by the main thread's event loop. While nothing there
// reads it (a launch still under way, stuck, or a message window shown
// before the loop runs), the process ends here, the way a quit ends it.
void watchTerm() {
  for (;;) {
    if (!termWaiting(-1)) continue;
    const QDeadlineTimer grace(termGraceMs);
    while (termWaiting(0) && !grace.hasExpired()) ::usleep(20'000);
    if (termWaiting(0)) {
      // A mix under way drops its half-made file first, as at a quit.
      AudioFinish::callOffAndWait(termLetGoMs);
      ::_exit(0);
    }
  }
}

}  // namespace

void catchTerm() {
  if (termFds[0] >= 0) return;
  if (::pipe2(termFds, O_CLOEXEC | O_NONBLOCK) != 0) {
    termFds[0] = termFds[1] = -1;
    return;
  }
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
