#include "recorder/instance_lock.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <mutex>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "core/globals.h"
#include "core/stored_files.h"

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

// The data root, or the nearest folder above it that exists, refuses writes.
bool dataRootReadOnly() {
  QString dir = globals().dataRoot;
  while (!dir.isEmpty() && !QFileInfo::exists(dir)) {
    const qsizetype cut = dir.lastIndexOf(u'/');
    dir = cut > 0 ? dir.left(cut) : QString();
  }
  if (dir.isEmpty()) return false;
  return ::access(QFile::encodeName(dir).constData(), W_OK) != 0 &&
         (errno == EROFS || errno == EACCES || errno == EPERM);
}

}  // namespace

QString readOnlyDataText(const QString& dataRoot) {
  return QStringLiteral(
             "Тека даних «%1» доступна лише для читання: Nork не може зберігати в ній записи й зміни. "
             "Дозвольте запис у цю теку й запустіть Nork знову.")
      .arg(dataRoot);
}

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
  const bool made = QDir().mkpath(globals().dataRoot);
  const Result<int> opened = made ? openLockFile(path) : Result<int>(Failure{});
  if (!opened) {
    // Nothing can be saved there, by this copy or any other: said as such,
    // not as a copy that already runs.
    if (dataRootReadOnly()) return Failure{readOnlyDataText(globals().dataRoot)};
    if (!made) return Failure{QStringLiteral("Не вдалося створити теку даних «%1»").arg(globals().dataRoot)};
    return Failure{QStringLiteral("Не вдалося відкрити замок «%1»: %2").arg(path, opened.error())};
  }
  const int fd = *opened;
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
  const Result<int> opened = openLockFile(path, false);
  if (!opened) return false;
  const int fd = *opened;
  const bool held = heldOn(fd);
  ::close(fd);
  return held;
}

bool waitForLockRelease(const QString& path, int timeoutMs) {
  const Result<int> opened = openLockFile(path, false);
  if (!opened) return true;
  const int fd = *opened;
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
