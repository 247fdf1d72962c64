#include "platform/child_processes.h"

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <csignal>

#include "core/log.h"

namespace nork {

namespace {

QMutex mutex;
std::atomic<bool> ending{false};

QHash<qint64, bool>& children() {
  static QHash<qint64, bool> byPid;  // pid → leads a group
  return byPid;
}

void signalChild(qint64 pid, bool group, int sig) {
  ::kill(group ? -pid_t(pid) : pid_t(pid), sig);
}

// Still running: not exited, not even waiting to be reaped.
bool running(qint64 pid) {
  siginfo_t info{};
  if (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return false;
  return info.si_pid == 0;
}

}  // namespace

void trackChild(qint64 pid, bool group) {
  if (pid <= 0) return;
  const QMutexLocker lock(&mutex);
  children().insert(pid, group);
  // Started while the program quits: it missed the round of endChildren.
  if (ending) signalChild(pid, group, SIGTERM);
}

void untrackChild(qint64 pid) {
  const QMutexLocker lock(&mutex);
  children().remove(pid);
}

void endWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGTERM);
  // The parent may have gone before the request took hold.
  if (::getppid() != parent) ::_exit(1);
}

void endChildren(std::chrono::milliseconds grace) {
  ending = true;
  QHash<qint64, bool> now;
  {
    const QMutexLocker lock(&mutex);
    now = children();
  }
  if (now.isEmpty()) return;
  qCDebug(lcPlatform) << "ending" << now.size() << "outside programs";
  for (auto it = now.cbegin(); it != now.cend(); ++it) signalChild(it.key(), it.value(), SIGTERM);
  const auto until = std::chrono::steady_clock::now() + grace;
  for (;;) {
    bool left = false;
    for (auto it = now.cbegin(); it != now.cend(); ++it) left = left || running(it.key());
    if (!left || std::chrono::steady_clock::now() >= until) break;
    QThread::msleep(20);
  }
  // Whatever is left goes now; a group also loses the helpers its leader left.
  for (auto it = now.cbegin(); it != now.cend(); ++it)
    if (it.value() || running(it.key())) signalChild(it.key(), it.value(), SIGKILL);
}

bool childrenEnding() {
  return ending;
}

void resumeChildren() {
  ending = false;
}

}  // namespace nork
