/*
 * Copies one regular file through descriptors: the source is opened and checked, its bytes go to a
 * hidden part file in the target's folder, and that file is then renamed. Every failure becomes a
 * text naming the source, and once the part file exists a failure also removes it.
 */
#include "core/file_copy.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/file_descriptors.h"
#include "core/log.h"

namespace nork {

namespace {

Failure failed(const QString& from, const QString& reason) {
  Failure failure{QFileInfo(from).fileName() + QStringLiteral(": не вдалося скопіювати — ") + reason};
  qCDebug(lcCore).noquote() << failure.text;
  return failure;
}

// On false, errno still holds the cause, which copyRegular reads straight away.
bool copyBytes(int in, int out) {
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    if (!writeAll(out, chunk, n)) return false;
  }
}

// The hidden name the copy is written under, within the longest name.
QByteArray partName(const QByteArray& target) {
  // At most 19 bytes: a dot, up to 13 base-36 digits and ".part". With NAME_MAX at 255, a long
  // target is cut to 235 bytes, and 1 + 235 + 19 is 255 again.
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
  const OpenedRegular in = openRegularFd(AT_FDCWD, QFile::encodeName(from));
  if (!in.fd.valid()) return failed(from, in.reason);
  struct stat st {};
  if (::fstat(in.fd.get(), &st) != 0) return failed(from, readReasonFor(errno));

  const QFileInfo target(to);
  const QByteArray name = QFile::encodeName(target.fileName());
  if (name.isEmpty() || name == "." || name == "..") return failed(from, QStringLiteral("неправильна назва"));
  // Holding the folder open keeps the create, rename and unlink in the same folder even if its
  // path changes meanwhile.
  const Fd dir(::open(QFile::encodeName(target.path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return failed(from, writeReasonFor(errno));
  struct stat there {};
  // Only saves a useless copy; a file that appears later is still caught by putInPlace. Not
  // following links makes a dangling link count as taken.
  if (over == CopyOver::never && ::fstatat(dir.get(), name.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0)
    return failed(from, writeReasonFor(EEXIST));

  const QByteArray part = partName(name);
  Fd out(::openat(dir.get(), part.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!out.valid()) return failed(from, writeReasonFor(errno));
  int error = 0;
  // The mode is set after the bytes, since writing can clear set-user-ID bits; until then the part
  // file stays 0600.
  if (!copyBytes(in.fd.get(), out.get()) || ::fchmod(out.get(), st.st_mode & 07777) != 0) error = errno;
  // Closing can report a delayed write error, so it is checked before the rename; an earlier error
  // takes precedence.
  if (out.close() != 0 && !error) error = errno;
  if (!error) error = putInPlace(dir.get(), part, name, over);
  if (error) {
    ::unlinkat(dir.get(), part.constData(), 0);
    return failed(from, writeReasonFor(error));
  }
  return {};
}

}  // namespace nork
