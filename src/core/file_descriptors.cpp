/*
 * Holds the descriptor basics that file copying builds on: closing, opening regular files only,
 * writing in full, and turning errno values into Ukrainian reasons. Failures travel either as a
 * ready text in OpenedRegular or as errno left for the caller, who must read it before another
 * call changes it.
 */
#include "core/file_descriptors.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nork {

void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

int Fd::close() {
  // The member becomes -1 before the result is known, so even a failed close is not repeated by a
  // later reset.
  return ::close(std::exchange(fd_, -1));
}

namespace {

// The reasons that read the same whichever way the file was used.
QString commonReasonFor(int error) {
  switch (error) {
    case ENOENT:
      return QStringLiteral("файлу немає");
    case EEXIST:
      return QStringLiteral("файл із такою назвою вже існує");
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return QStringLiteral("немає місця на диску");
    case ELOOP:
      return QStringLiteral("шлях веде через посилання");
    case ENAMETOOLONG:
      return QStringLiteral("задовга назва");
    default:
      return QStringLiteral("помилка файлової системи");
  }
}

}  // namespace

QString readReasonFor(int error) {
  if (error == EACCES || error == EPERM) return QStringLiteral("немає дозволу на читання");
  return commonReasonFor(error);
}

QString writeReasonFor(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
    case EROFS:
      return QStringLiteral("немає дозволу на запис");
    // Linux gives ENOTDIR rather than ELOOP when O_DIRECTORY and O_NOFOLLOW meet a link, so both
    // share one text.
    case ENOTDIR:
      return commonReasonFor(ELOOP);
    default:
      return commonReasonFor(error);
  }
}

QString notRegularText() {
  return QStringLiteral("це не звичайний файл");
}

OpenedRegular openRegularFd(int dir, const QByteArray& name, int flags) {
  if (name.isEmpty()) return {Fd(), readReasonFor(ENOENT)};
  // O_NONBLOCK lets the open of a FIFO return at once, and O_NOCTTY keeps a terminal from becoming
  // the controlling one. The type is then checked on the descriptor, so swapping the path cannot
  // change the answer.
  Fd fd(::openat(dir, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags));
  if (!fd.valid()) return {Fd(), readReasonFor(errno)};
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return {Fd(), readReasonFor(errno)};
  if (!S_ISREG(st.st_mode)) return {Fd(), notRegularText()};
  // Reads of a regular file never wait anyway; the stream readers expect a blocking descriptor.
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status == -1 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == -1)
    return {Fd(), readReasonFor(errno)};
  return {std::move(fd), {}};
}

bool writeAll(int fd, const char* at, qint64 size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, at, size_t(size));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A zero-byte write sets no errno, so one is supplied for the caller's message.
      if (n == 0) errno = EIO;
      return false;
    }
    // A write may be partial: if 4096 of 65536 bytes went out, the next round sends the remaining
    // 61440.
    at += n;
    size -= n;
  }
  return true;
}

}  // namespace nork
