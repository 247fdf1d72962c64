#include "recorder/instance_lock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace nork {

namespace {

std::mutex lockMutex;
int lockFd = -1;

// A folder of ours that nobody else can enter; a path that someone else made
// (or made into a link) is refused.
bool privateFolder(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st {};
  return ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid() &&
         (st.st_mode & 077) == 0;
}

struct flock wholeFile(short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = 0;
  range.l_len = 0;
  return range;
}

}  // namespace

QString instanceLockPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!runtime.isEmpty()) return runtime + QStringLiteral("/nork.lock");
  return QDir::tempPath() + QStringLiteral("/nork-") + QString::number(::getuid()) +
         QStringLiteral("/nork.lock");
}

bool holdInstanceLock() {
  std::lock_guard guard(lockMutex);
  if (lockFd >= 0) return true;
  const QString path = instanceLockPath();
  if (qEnvironmentVariable("XDG_RUNTIME_DIR").isEmpty() && !privateFolder(QFileInfo(path).path()))
    return false;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // A record lock: the kernel drops it when the process ends, however it ends.
  struct flock shared = wholeFile(F_RDLCK);
  if (::fcntl(fd, F_SETLK, &shared) != 0) {
    ::close(fd);
    return false;
  }
  lockFd = fd;
  return true;
}

bool otherInstanceRuns() {
  if (!holdInstanceLock()) return false;
  std::lock_guard guard(lockMutex);
  // Record locks of the asking process never conflict with its own request.
  struct flock probe = wholeFile(F_WRLCK);
  if (::fcntl(lockFd, F_GETLK, &probe) != 0) return false;
  return probe.l_type != F_UNLCK;
}

}  // namespace nork
