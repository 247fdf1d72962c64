#include "portable/list_files.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "core/log.h"
#include "core/stored_files.h"

namespace nork {

namespace {

// A list grows by a line per recording; one past this is not ours.
constexpr qint64 kListCap = 16 << 20;

QString lockFailedText() {
  return QStringLiteral("Список зайнятий іншим записом");
}

}  // namespace

QString listLockPath() {
  return globals().dataRoot + QStringLiteral("/lists.lock");
}

QString listsGap() {
  const Result<int> opened = openLockFile(listLockPath());
  if (!opened) return opened.error();
  ::close(*opened);
  return {};
}

ListLock::ListLock(int waitMs) {
  const Result<int> opened = openLockFile(listLockPath());
  if (!opened) {
    qCWarning(lcPortable).noquote() << "list lock:" << opened.error();
    return;
  }
  fd_ = *opened;
  // Per open file, so two threads of this process exclude each other too.
  struct flock exclusive {};
  exclusive.l_type = F_WRLCK;
  exclusive.l_whence = SEEK_SET;
  const QDeadlineTimer deadline(waitMs);
  for (;;) {
    if (::fcntl(fd_, F_OFD_SETLK, &exclusive) == 0) {
      held_ = true;
      return;
    }
    if ((errno != EAGAIN && errno != EACCES) || deadline.hasExpired()) return;
    QThread::msleep(5);
  }
}

ListLock::~ListLock() {
  // Closing the only descriptor of this open file drops the lock.
  if (fd_ >= 0) ::close(fd_);
}

QStringList listLines(const QString& path) {
  const std::optional<QString> text = readText(path, kListCap);
  if (!text) return {};
  return text->split(u'\n', Qt::SkipEmptyParts);
}

Done appendToList(const QString& path, const QString& text) {
  const ListLock lock;
  if (!lock.held()) return Failure{lockFailedText()};
  // Never through a link, never waiting on a FIFO: only a regular file is
  // appended to; a missing one is written whole, anything else refused.
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return writeFileAtomic(path, text.toUtf8());
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return writeFileAtomic(path, text.toUtf8());
  }
  QFile file;
  if (!file.open(fd, QIODevice::Append | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Failure{QStringLiteral("Не вдалося дописати ") + QFileInfo(path).fileName()};
  }
  const QByteArray bytes = text.toUtf8();
  if (file.write(bytes) == bytes.size()) return {};
  return Failure{QStringLiteral("Не вдалося дописати ") + QFileInfo(path).fileName()};
}

Done rewriteList(const QString& path, const std::function<QStringList(QStringList)>& change) {
  const ListLock lock;
  if (!lock.held()) return Failure{lockFailedText()};
  const QStringList kept = change(listLines(path));
  QByteArray bytes;
  for (const QString& line : kept) bytes += line.toUtf8() + '\n';
  return writeFileAtomic(path, bytes);
}

}  // namespace nork
