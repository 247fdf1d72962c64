#include "core/file_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/log.h"

namespace nork {

namespace {

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

QString reasonFor(int error) {
  switch (error) {
    case ENOENT:
      return QStringLiteral("файлу немає");
    case EEXIST:
      return QStringLiteral("файл із такою назвою вже існує");
    case EACCES:
    case EPERM:
      return QStringLiteral("немає доступу");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return QStringLiteral("немає місця на диску");
    case EROFS:
      return QStringLiteral("диск доступний лише для читання");
    case ELOOP:
      return QStringLiteral("шлях веде через посилання");
    case ENAMETOOLONG:
      return QStringLiteral("задовга назва");
    default:
      return QStringLiteral("помилка файлової системи");
  }
}

Failure failed(const QString& from, const QString& reason) {
  Failure failure{QFileInfo(from).fileName() + QStringLiteral(": не вдалося скопіювати — ") + reason};
  qCDebug(lcCore).noquote() << failure.text;
  return failure;
}

bool copyBytes(int in, int out) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, chunk + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = EIO;
        return false;
      }
      done += w;
    }
  }
}

// The hidden name the copy is written under, within the longest name.
QByteArray partName(const QByteArray& target) {
  const QByteArray tail = "." + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
  return "." + target.left(NAME_MAX - 1 - tail.size()) + tail;
}

// Gives the finished copy its name: never over anything unless asked.
int putInPlace(int dir, const QByteArray& part, const QByteArray& target, CopyOver over) {
  if (over == CopyOver::replace)
    return ::renameat(dir, part.constData(), dir, target.constData()) == 0 ? 0 : errno;
  if (::renameat2(dir, part.constData(), dir, target.constData(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  // A file system without the flag: a second name never replaces either.
  if (::linkat(dir, part.constData(), dir, target.constData(), 0) != 0) return errno;
  ::unlinkat(dir, part.constData(), 0);
  return 0;
}

}  // namespace

Done copyRegular(const QString& from, const QString& to, CopyOver over) {
  // O_NONBLOCK: a FIFO opens at once, writer or not, and is then refused.
  Fd in(::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!in.valid()) return failed(from, reasonFor(errno));
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return failed(from, reasonFor(errno));
  if (!S_ISREG(st.st_mode)) return failed(from, QStringLiteral("це не звичайний файл"));
  const int status = ::fcntl(in.get(), F_GETFL);
  if (status == -1 || ::fcntl(in.get(), F_SETFL, status & ~O_NONBLOCK) == -1)
    return failed(from, reasonFor(errno));

  const QFileInfo target(to);
  const QByteArray name = QFile::encodeName(target.fileName());
  if (name.isEmpty() || name == "." || name == "..") return failed(from, QStringLiteral("неправильна назва"));
  const Fd dir(::open(QFile::encodeName(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return failed(from, reasonFor(errno));
  struct stat there {};
  if (over == CopyOver::never && ::fstatat(dir.get(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
    return failed(from, reasonFor(EEXIST));

  const QByteArray part = partName(name);
  Fd out(::openat(dir.get(), part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) return failed(from, reasonFor(errno));
  int error = 0;
  if (!copyBytes(in.get(), out.get()) || ::fchmod(out.get(), st.st_mode & 07777) != 0) error = errno;
  if (out.close() != 0 && !error) error = errno;
  if (!error) error = putInPlace(dir.get(), part, name, over);
  if (error) {
    ::unlinkat(dir.get(), part.constData(), 0);
    return failed(from, reasonFor(error));
  }
  return {};
}

}  // namespace nork
