#include "app/quit_guard.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <csignal>

#include "recorder/recorder.h"
#include "core/dialogs.h"

namespace nork {

bool shouldTerminate(Recorder& recorder, QuitReason reason) {
  if (!recorder.started()) {
    // A stopped recording still being joined is finished before the process goes.
    if (recorder.joining()) recorder.waitForFinish();
    return true;
  }
  if (reason == QuitReason::system) return true;
  const int answer = askAlert({QStringLiteral("Іде запис наради"),
                               QStringLiteral("Зупинити запис і вийти з Nork?"),
                               {QStringLiteral("Лишитись"), QStringLiteral("Зупинити й вийти")}});
  if (answer != 1) return false;
  if (const auto halted = recorder.halt()) Recorder::finish(*halted, Recorder::tmpDir());
  return true;
}

void willTerminate(Recorder& recorder) {
  recorder.closeChunk();
}

namespace {

int termWriteFd = -1;

void onTerm(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = termWriteFd >= 0 ? ::write(termWriteFd, &byte, 1) : 0;
  errno = saved;
}

}  // namespace

TermSignal::TermSignal(QObject* parent) : QObject(parent) {
  if (termWriteFd >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
    fds_[0] = fds_[1] = -1;
    return;
  }
  termWriteFd = fds_[0];
  auto* notifier = new QSocketNotifier(fds_[1], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, &TermSignal::drain);
  struct sigaction action = {};
  action.sa_handler = onTerm;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
}

TermSignal::~TermSignal() {
  if (fds_[0] < 0) return;
  ::signal(SIGTERM, SIG_DFL);
  termWriteFd = -1;
  ::close(fds_[0]);
  ::close(fds_[1]);
}

void TermSignal::drain() {
  char buffer[64];
  while (::read(fds_[1], buffer, sizeof buffer) > 0) {
  }
  Q_EMIT received();
}

}  // namespace nork
