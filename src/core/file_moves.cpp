#include "core/file_moves.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "core/log.h"
#include "core/meeting_id.h"

namespace nork {

namespace {

QByteArray native(const QString& path) {
  return QFile::encodeName(path);
}

QString parentOf(const QString& path) {
  return path.left(path.lastIndexOf('/'));
}

QString reasonText(int err) {
  switch (err) {
    case EEXIST:
    case ENOTEMPTY:
      return QStringLiteral("файл із такою назвою вже існує");
    case ENOENT:
      return QStringLiteral("файл не знайдено");
    case EACCES:
    case EPERM:
      return QStringLiteral("немає доступу");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("на диску бракує місця");
    case EROFS:
      return QStringLiteral("диск доступний лише для читання");
    case 0:
      return QStringLiteral("помилка файлової системи");
    default:
      return QString::fromLocal8Bit(std::strerror(err));
  }
}

QString failureText(const QString& path, const QString& action, int err) {
  return fileNameOf(path) + ": " + action + " — " + reasonText(err);
}

QString moveFailed(const QString& path, int err) {
  return failureText(path, QStringLiteral("не вдалося перемістити"), err);
}

bool lstatOf(const QString& path, struct stat& st) {
  return ::lstat(native(path).constData(), &st) == 0;
}

// A hidden name beside `path` for data that is not in place yet.
QString asideName(const QString& path, const char* what) {
  return parentOf(path) + "/." + fileNameOf(path) + "." +
         QString::number(QRandomGenerator::global()->generate(), 16) + "." + what;
}

int copyTimes(int fd, const struct stat& st) {
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  return ::futimens(fd, times) == 0 ? 0 : errno;
}

// Copies a file, a symbolic link or a folder tree to the new path `to`.
// Returns 0 or the errno of the first failure; anything made stays for the
// caller to remove.
int copyTree(const QString& from, const QString& to, const detail::CopyFile& copyFile) {
  struct stat st {};
  if (!lstatOf(from, st)) return errno;
  if (S_ISLNK(st.st_mode)) {
    QByteArray buf(PATH_MAX, '\0');
    const ssize_t n = ::readlink(native(from).constData(), buf.data(), buf.size());
    if (n < 0) return errno;
    buf.truncate(n);
    return ::symlink(buf.constData(), native(to).constData()) == 0 ? 0 : errno;
  }
  if (S_ISREG(st.st_mode)) {
    errno = 0;
    return copyFile(from, to) ? 0 : (errno ? errno : EIO);
  }
  if (!S_ISDIR(st.st_mode)) return EPERM;  // devices, pipes and sockets are not meeting files

  if (::mkdir(native(to).constData(), 0700) != 0) return errno;
  QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    const QString entry = it.next();
    if (const int err = copyTree(entry, to + "/" + fileNameOf(entry), copyFile)) return err;
  }
  const int fd = ::open(native(to).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int err = ::fchmod(fd, st.st_mode & 07777) == 0 ? 0 : errno;
  if (!err) err = copyTimes(fd, st);
  ::close(fd);
  return err;
}

int removeTree(const QString& path) {
  struct stat st {};
  if (!lstatOf(path, st)) return errno;
  const QByteArray p = native(path);
  if (!S_ISDIR(st.st_mode)) return ::unlink(p.constData()) == 0 ? 0 : errno;
  QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  while (it.hasNext())
    if (const int err = removeTree(it.next())) return err;
  return ::rmdir(p.constData()) == 0 ? 0 : errno;
}

// removeTree inside an open folder, by the entry's own bytes: a name that is
// not UTF-8 survives no trip through a QString.
int removeTreeAt(int dir, const QByteArray& name) {
  struct stat st {};
  if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return ::unlinkat(dir, name.constData(), 0) == 0 ? 0 : errno;
  const int sub = ::openat(dir, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (sub < 0) return errno;
  DIR* listing = ::fdopendir(sub);
  if (!listing) {
    const int err = errno;
    ::close(sub);
    return err;
  }
  QList<QByteArray> names;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray raw(entry->d_name);
    if (raw != "." && raw != "..") names << raw;
  }
  int err = 0;
  for (const QByteArray& inner : names)
    if ((err = removeTreeAt(::dirfd(listing), inner))) break;
  ::closedir(listing);
  if (err) return err;
  return ::unlinkat(dir, name.constData(), AT_REMOVEDIR) == 0 ? 0 : errno;
}

QString canonical(const QString& path) {
  return QFileInfo(path).canonicalFilePath();
}

// One rename that fails when the target exists: 0 or the errno. File systems
// without RENAME_NOREPLACE get a hard link for files and a checked rename for
// folders.
int renameErrno(const QString& from, const QString& to) {
  const QByteArray f = native(from), t = native(to);
  if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0) return 0;
  const int err = errno;
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  struct stat st {};
  if (!lstatOf(from, st)) return errno;
  if (!S_ISDIR(st.st_mode)) {
    if (::link(f.constData(), t.constData()) != 0) return errno;
    ::unlink(f.constData());
    return 0;
  }
  if (entryExists(to)) return EEXIST;
  return ::rename(f.constData(), t.constData()) == 0 ? 0 : errno;
}

// Every failed operation leaves a trail, so a failure that a caller shows only
// as a short text, or not at all, can still be traced.
Failure logged(QString text) {
  qCDebug(lcCore).noquote() << text;
  return Failure{std::move(text)};
}

}  // namespace

Done renameNoReplace(const QString& from, const QString& to) {
  if (const int err = renameErrno(from, to)) return logged(moveFailed(from, err));
  return {};
}

bool entryExists(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && lstatOf(path, st);
}

bool staysInside(const QString& path, const QString& root) {
  const QString cleanRoot = QDir::cleanPath(root);
  if (cleanRoot.isEmpty() || !path.startsWith(cleanRoot + "/")) return false;
  const QStringList names = path.mid(cleanRoot.size() + 1).split('/');
  for (const QString& name : names)
    if (!isSafeName(name)) return false;
  const QString realRoot = canonical(cleanRoot);
  if (realRoot.isEmpty()) return false;
  QString expected = realRoot;
  for (qsizetype i = 0; i + 1 < names.size(); ++i) expected += "/" + names[i];
  return canonical(parentOf(path)) == expected;
}

Done makeFolder(const QString& path) {
  if (QFileInfo(path).isDir()) return {};
  const QString parent = parentOf(path);
  if (!parent.isEmpty() && parent != path)
    if (Done made = makeFolder(parent); !made) return made;
  if (::mkdir(native(path).constData(), 0777) == 0) return {};
  const int err = errno;
  if (err == EEXIST && QFileInfo(path).isDir()) return {};
  return logged(failureText(path, QStringLiteral("не вдалося створити теку"), err));
}

Done moveItem(const QString& from, const QString& to) {
  const int err = renameErrno(from, to);
  if (err == 0) return {};
  if (err == EXDEV) return detail::copyThenRemove(from, to);
  return logged(moveFailed(from, err));
}

Done removeItem(const QString& path) {
  if (const int err = removeTree(path))
    return logged(failureText(path, QStringLiteral("не вдалося видалити"), err));
  return {};
}

Done removeItemAt(int dir, const QByteArray& name) {
  if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
    return logged(unsafeNameText(QFile::decodeName(name)));
  if (const int err = removeTreeAt(dir, name))
    return logged(failureText(QFile::decodeName(name), QStringLiteral("не вдалося видалити"), err));
  return {};
}

Done touchModified(const QString& path) {
  const struct timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
  if (::utimensat(AT_FDCWD, native(path).constData(), times, 0) == 0) return {};
  return logged(failureText(path, QStringLiteral("не вдалося оновити час зміни"), errno));
}

QString unsafeNameText(const QString& name) {
  return name + QStringLiteral(": недопустима назва файлу");
}

QString outsideText(const QString& path) {
  return fileNameOf(path) + QStringLiteral(": шлях виходить за межі своєї теки");
}

namespace detail {

bool copyFileData(const QString& from, const QString& to) {
  const int in = ::open(native(from).constData(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  if (::fstat(in, &st) != 0) {
    ::close(in);
    return false;
  }
  const int out = ::open(native(to).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) {
    const int err = errno;
    ::close(in);
    errno = err;
    return false;
  }
  bool ok = true;
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buf + done, n - done);
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  // The copy must be on disk before the source goes away.
  ok = ok && ::fchmod(out, st.st_mode & 07777) == 0 && copyTimes(out, st) == 0 && ::fsync(out) == 0;
  const int err = errno;
  ::close(out);
  ::close(in);
  errno = err;
  return ok;
}

Done copyThenRemove(const QString& from, const QString& to, const CopyFile& copyFile) {
  if (!entryExists(from)) return logged(moveFailed(from, ENOENT));
  if (entryExists(to)) return logged(moveFailed(from, EEXIST));

  // The copy is made under a hidden name and only then takes its place, so a
  // half-made copy never stands under the real name.
  const QString part = asideName(to, "part");
  if (const int err = copyTree(from, part, copyFile)) {
    removeTree(part);
    return logged(moveFailed(from, err));
  }
  if (const int err = renameErrno(part, to)) {
    removeTree(part);
    return logged(moveFailed(from, err));
  }
  // Take the source off its name in one step; if that fails, undo the copy so
  // the move has not happened at all.
  const QString gone = asideName(from, "gone");
  if (const int err = renameErrno(from, gone)) {
    removeTree(to);
    return logged(moveFailed(from, err));
  }
  // The data is complete at `to`; a left-over hidden copy loses nothing.
  removeTree(gone);
  return {};
}

}  // namespace detail

}  // namespace nork
