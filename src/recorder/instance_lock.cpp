#include "recorder/instance_lock.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "core/globals.h"

namespace nork {

namespace {

std::mutex lockMutex;
int lockFd = -1;
QString lockFdPath;

struct flock wholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  range.l_pid = 0;  // open-file-description locks want it zero
  return range;
}

QString systemText() {
  return QString::fromLocal8Bit(std::strerror(errno));
}

}  // namespace

QString instanceLockPath() {
  return globals().dataRoot + QStringLiteral("/nork.lock");
}

Done holdInstanceLock() {
  std::lock_guard guard(lockMutex);
  const QString path = instanceLockPath();
  if (lockFd >= 0 && lockFdPath == path) return {};
  if (lockFd >= 0) {
    // The data root changed under the process (tests do this); the old lock goes.
    ::close(lockFd);
    lockFd = -1;
  }
  if (!QDir().mkpath(globals().dataRoot))
    return Failure{QStringLiteral("Не вдалося створити теку даних «%1»").arg(globals().dataRoot)};
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Failure{QStringLiteral("Не вдалося відкрити замок «%1»: %2").arg(path, systemText())};
  // Tied to this open file, not to the process: closing another descriptor of
  // the same file elsewhere in the program does not drop it, and the kernel
  // drops it when the process ends, however it ends.
  struct flock exclusive = wholeFile(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &exclusive) != 0) {
    const bool taken = errno == EAGAIN || errno == EACCES;
    const QString why = systemText();
    ::close(fd);
    if (taken) return Failure{QStringLiteral("Nork уже працює з даними в «%1»").arg(globals().dataRoot)};
    return Failure{QStringLiteral("Не вдалося перевірити замок «%1»: %2").arg(path, why)};
  }
  lockFd = fd;
  lockFdPath = path;
  return {};
}

bool otherInstanceRuns() {
  return !holdInstanceLock().ok();
}

namespace {

bool heldOn(int fd) {
  struct flock probe = wholeFile(F_WRLCK);
  return ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

}  // namespace

bool lockHeldAt(const QString& path) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  const bool held = heldOn(fd);
  ::close(fd);
  return held;
}

bool waitForLockRelease(const QString& path, int timeoutMs) {
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return true;
  const QDeadlineTimer deadline(timeoutMs);
  bool held = heldOn(fd);
  while (held && !deadline.hasExpired()) {
    QThread::msleep(25);
    held = heldOn(fd);
  }
  ::close(fd);
  return !held;
}

}  // namespace nork
