#include "core/stored_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/defaults.h"
#include "core/file_descriptors.h"
#include "core/globals.h"
#include "core/json_codec.h"
#include "core/log.h"

namespace nork {

namespace {

QByteArray nameOf(const QString& path) {
  return QFile::encodeName(path);
}

Failure writeFailure(const QString& path, const QString& reason) {
  return Failure{QFileInfo(path).fileName() + QStringLiteral(": не вдалося записати — ") + reason};
}

Failure writeFailure(const QString& path, int error) {
  return writeFailure(path, writeReasonFor(error));
}

bool isPlainComponent(const QString& name) {
  return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
         !name.contains(QChar(0));
}

// The folder that holds `path`, opened so that nothing between `root` and the
// file is a link; missing folders are made on the way when `make` is set.
Result<int> openFolder(const QString& path, const QString& root, bool make) {
  const QString dir = QFileInfo(path).path();
  const QString top = root.isEmpty() ? dir : QDir::cleanPath(root);
  QStringList below;
  if (!root.isEmpty()) {
    if (!dir.startsWith(top + "/") && dir != top)
      return writeFailure(path, QStringLiteral("файл поза сховищем"));
    if (dir != top) below = dir.mid(top.size() + 1).split('/');
  }
  for (const QString& name : below)
    if (!isPlainComponent(name)) return writeFailure(path, QStringLiteral("файл поза сховищем"));
  if (make) QDir().mkpath(top);
  Fd fd(::open(nameOf(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return writeFailure(path, errno);
  for (const QString& name : below) {
    const QByteArray raw = nameOf(name);
    if (make && ::mkdirat(fd.get(), raw.constData(), 0777) != 0 && errno != EEXIST)
      return writeFailure(path, errno);
    Fd next(::openat(fd.get(), raw.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid())
      return writeFailure(path, errno == ELOOP || errno == ENOTDIR ? QStringLiteral("папка є посиланням")
                                                                   : writeReasonFor(errno));
    fd = std::move(next);
  }
  return fd.release();
}

// A hidden name for the new file beside the target, within the longest name.
QByteArray tempName(const QByteArray& target) {
  const QByteArray tail = "." + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".tmp";
  QByteArray head = "." + target.left(NAME_MAX - 1 - tail.size());
  return head + tail;
}

// The store's bytes up to the cap, read without waiting; none past the cap
// (errno 0) or on a read error (errno set).
std::optional<QByteArray> readOpen(int fd, qint64 cap) {
  QByteArray out;
  char chunk[65536];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return out;
    if (out.size() + n > cap) {
      errno = 0;
      return std::nullopt;
    }
    out.append(chunk, n);
  }
}

}  // namespace

namespace {

Failure readFailure(const QString& path, const QString& reason) {
  return Failure{QFileInfo(path).fileName() + QStringLiteral(": не вдалося прочитати — ") + reason};
}

// A regular file opened for reading; `shown` names the file in a failure.
Result<int> openRegularAt(int dir, const QByteArray& name, const QString& shown, int flags = 0) {
  auto opened = openRegularFd(dir, name, flags);
  if (!opened.fd.valid()) return readFailure(shown, opened.reason);
  return opened.fd.release();
}

Result<QByteArray> readRegularAt(int dir, const QByteArray& name, const QString& shown, qint64 cap,
                                 int flags = 0) {
  const auto opened = openRegularAt(dir, name, shown, flags);
  if (!opened) return Failure{opened.error()};
  const Fd fd(*opened);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return readFailure(shown, readReasonFor(errno));
  if (st.st_size > cap) return readFailure(shown, QStringLiteral("файл завеликий"));
  // The size may grow while it is read: the cap holds for what is read.
  auto bytes = readOpen(fd.get(), cap);
  if (!bytes) return readFailure(shown, errno == 0 ? QStringLiteral("файл завеликий") : readReasonFor(errno));
  return std::move(*bytes);
}

}  // namespace

Result<QByteArray> readFile(const QString& path, qint64 cap) {
  return readRegularAt(AT_FDCWD, nameOf(path), path, cap);
}

Result<QByteArray> readFileAt(int dir, const QByteArray& name, qint64 cap) {
  return readRegularAt(dir, name, QFile::decodeName(name), cap, O_NOFOLLOW);
}

Result<std::unique_ptr<QFile>> openRegular(const QString& path) {
  const auto opened = openRegularAt(AT_FDCWD, nameOf(path), path);
  if (!opened) return Failure{opened.error()};
  auto file = std::make_unique<QFile>(path);
  if (!file->open(*opened, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(*opened);
    return readFailure(path, readReasonFor(EIO));
  }
  return file;
}

std::optional<QByteArray> readBytes(const QString& path, qint64 cap) {
  auto bytes = readFile(path, cap);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

std::optional<QString> readText(const QString& path, qint64 cap) {
  const auto bytes = readBytes(path, cap);
  if (!bytes) return std::nullopt;
  QString text = QString::fromUtf8(*bytes);
  text.remove(QChar::ReplacementCharacter);
  // An empty file is an empty text, not a missing one.
  return text.isNull() ? QStringLiteral("") : text;
}

std::optional<QByteArray> readBytesIn(int dir, const QByteArray& name, qint64 cap) {
  if (name.isEmpty() || name.contains('/')) return std::nullopt;
  Fd fd(::openat(dir, name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > cap) return std::nullopt;
  // Read in place, so the bytes are copied once, and no further than the size
  // seen at opening: no extra read to find the end.
  QByteArray out(qsizetype(st.st_size), Qt::Uninitialized);
  qsizetype have = 0;
  while (have < out.size()) {
    const ssize_t n = ::read(fd.get(), out.data() + have, size_t(out.size() - have));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    have += n;
  }
  out.truncate(have);
  return out;
}

QString brokenCopyName(const QString& fileName, const QString& stamp) {
  return asideCopyName(fileName, QStringLiteral("broken"), stamp);
}

QString asideCopyName(const QString& fileName, const QString& word, const QString& stamp) {
  const QByteArray tail = ('.' + word + '-' + stamp).toUtf8();
  QByteArray head = fileName.toUtf8();
  const qsizetype room = NAME_MAX - tail.size();
  if (head.size() > room) {
    qsizetype cut = room;
    // Never inside a UTF-8 sequence.
    while (cut > 0 && (uchar(head[cut]) & 0xC0) == 0x80) --cut;
    head.truncate(cut);
  }
  return QString::fromUtf8(head + tail);
}

namespace {

// Checks the target in its open folder: none, or a regular file.
Result<std::optional<struct stat>> targetIn(int dir, const QByteArray& target, const QString& path) {
  struct stat st;
  if (::fstatat(dir, target.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return std::optional<struct stat>();
    return writeFailure(path, errno);
  }
  if (S_ISLNK(st.st_mode)) return writeFailure(path, QStringLiteral("це посилання, а не файл"));
  if (!S_ISREG(st.st_mode)) return writeFailure(path, QStringLiteral("це не звичайний файл"));
  return std::optional<struct stat>(st);
}

Done writeAt(int dir, const QString& path, const QByteArray& bytes) {
  const QByteArray target = nameOf(QFileInfo(path).fileName());
  const auto old = targetIn(dir, target, path);
  if (!old) return Failure{old.error()};

  const QByteArray temp = tempName(target);
  Fd out(::openat(dir, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
  if (!out.valid()) return writeFailure(path, errno);
  const auto discard = [&](int error) -> Done {
    out.reset();
    ::unlinkat(dir, temp.constData(), 0);
    return writeFailure(path, error);
  };
  // The replacement keeps the permissions of the file it replaces.
  if (*old && ::fchmod(out.get(), (*old)->st_mode & 07777) != 0) return discard(errno);
  // Written straight to the descriptor, then flushed to disk: a full disk
  // shows here, before the old file is touched.
  if (!writeAll(out.get(), bytes.constData(), bytes.size())) return discard(errno);
  if (::fsync(out.get()) != 0) return discard(errno);
  if (out.close() != 0) return discard(errno);
  if (::renameat(dir, temp.constData(), dir, target.constData()) != 0) return discard(errno);
  // The file itself is on disk; only its new name may wait for the next flush.
  if (::fsync(dir) != 0) qCDebug(lcLibrary) << "folder not flushed after a save, errno" << errno;
  return {};
}

// Gives the file a second name "<name>.<word>-<stamp>" beside it, or, on a file
// system without hard links, writes `bytes` under that name. The reason it
// could not, or none.
std::optional<QString> keepAsideAt(int dir, const QString& path, const QString& word,
                                   const std::optional<QByteArray>& bytes) {
  const QString fileName = QFileInfo(path).fileName();
  const QByteArray target = nameOf(fileName);
  const QString stamp = localStamp(QDateTime::currentDateTime(), "yyyyMMdd-HHmmss");
  for (int n = 1; n <= 20; ++n) {
    const QByteArray aside =
        nameOf(asideCopyName(fileName, word, n == 1 ? stamp : stamp + QStringLiteral("-%1").arg(n)));
    // A second name for the same bytes: no room needed and no copy to go wrong.
    if (::linkat(dir, target.constData(), dir, aside.constData(), 0) == 0) return std::nullopt;
    if (errno == EEXIST) continue;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return writeReasonFor(errno);
    // A file system without hard links gets a copy.
    if (!bytes) return QStringLiteral("файл завеликий");
    const Done copied = writeAt(dir, QFileInfo(path).path() + "/" + QFile::decodeName(aside), *bytes);
    return copied ? std::nullopt : std::optional<QString>(copied.error());
  }
  return QStringLiteral("забагато копій");
}

Done keepBrokenAt(int dir, const QString& path, const std::function<bool(const QByteArray&)>& decodes,
                  qint64 cap) {
  const QString fileName = QFileInfo(path).fileName();
  const QByteArray target = nameOf(fileName);
  const auto old = targetIn(dir, target, path);
  if (!old) return Failure{old.error()};
  if (!*old || (*old)->st_size == 0) return {};
  std::optional<QByteArray> bytes;
  {
    const Fd in(::openat(dir, target.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    struct stat st;
    if (in.valid() && ::fstat(in.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= cap)
      bytes = readOpen(in.get(), cap);
  }
  if (bytes && decodes(*bytes)) return {};

  const std::optional<QString> kept = keepAsideAt(dir, path, QStringLiteral("broken"), bytes);
  if (!kept) return {};
  return Failure{fileName + QStringLiteral(": не вдалося відкласти копію пошкодженого файлу — ") + *kept +
                 QStringLiteral("; зміни не записано")};
}

}  // namespace

Done writeFileAtomic(const QString& path, const QByteArray& bytes, const QString& root) {
  if (path.isEmpty() || !isPlainComponent(QFileInfo(path).fileName()))
    return writeFailure(path, QStringLiteral("неправильна назва"));
  const auto folder = openFolder(path, root, true);
  if (!folder) return Failure{folder.error()};
  const Fd dir(*folder);
  return writeAt(dir.get(), path, bytes);
}

Done keepBroken(const QString& path, const std::function<bool(const QByteArray&)>& decodes, qint64 cap) {
  if (path.isEmpty() || !isPlainComponent(QFileInfo(path).fileName()))
    return writeFailure(path, QStringLiteral("неправильна назва"));
  const auto folder = openFolder(path, {}, false);
  // No folder, no file to keep.
  if (!folder) return QFileInfo::exists(QFileInfo(path).path()) ? Done(Failure{folder.error()}) : Done();
  const Fd dir(*folder);
  return keepBrokenAt(dir.get(), path, decodes, cap);
}

Done keepEarlier(const QString& path) {
  if (path.isEmpty() || !isPlainComponent(QFileInfo(path).fileName()))
    return writeFailure(path, QStringLiteral("неправильна назва"));
  const auto folder = openFolder(path, {}, false);
  if (!folder) return QFileInfo::exists(QFileInfo(path).path()) ? Done(Failure{folder.error()}) : Done();
  const Fd dir(*folder);
  const QString fileName = QFileInfo(path).fileName();
  const auto old = targetIn(dir.get(), nameOf(fileName), path);
  if (!old) return Failure{old.error()};
  if (!*old || (*old)->st_size == 0) return {};
  const std::optional<QByteArray> bytes = readBytes(path);
  const std::optional<QString> kept = keepAsideAt(dir.get(), path, QStringLiteral("before"), bytes);
  if (!kept) return {};
  return Failure{fileName + QStringLiteral(": не вдалося відкласти попередній текст — ") + *kept +
                 QStringLiteral("; зміни не записано")};
}

Done saveStore(const QString& path, const QByteArray& bytes, const QString& root, qint64 cap,
               const std::function<bool(const QByteArray&)>& decodes) {
  if (path.isEmpty() || !isPlainComponent(QFileInfo(path).fileName()))
    return writeFailure(path, QStringLiteral("неправильна назва"));
  // One open folder for both steps, so the copy aside lands where the save does.
  const auto folder = openFolder(path, root, true);
  if (!folder) return Failure{folder.error()};
  const Fd dir(*folder);
  if (Done kept = keepBrokenAt(dir.get(), path, decodes, cap); !kept) return kept;
  return writeAt(dir.get(), path, bytes);
}

Result<int> openLockFile(const QString& path, bool create) {
  const int flags = create ? O_RDWR | O_CREAT : O_RDONLY;
  Fd fd(::open(nameOf(path).constData(), flags | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0600));
  const auto failed = [&](const QString& reason) {
    return Failure{QFileInfo(path).fileName() + QStringLiteral(": не вдалося відкрити — ") + reason};
  };
  if (!fd.valid()) {
    if (errno == ELOOP) return failed(QStringLiteral("це посилання, а не файл"));
    if (errno == EISDIR) return failed(notRegularText());
    return failed(create ? writeReasonFor(errno) : readReasonFor(errno));
  }
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) return failed(readReasonFor(errno));
  if (!S_ISREG(st.st_mode)) return failed(notRegularText());
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status == -1 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) == -1)
    return failed(readReasonFor(errno));
  return fd.release();
}

namespace {

// A random 64-bit number in base 36: 13 digits at most, and fewer than 8 only
// once in hundreds of millions.
bool isBase36(QStringView s) {
  if (s.size() < 8 || s.size() > 13) return false;
  for (const QChar c : s)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z'))) return false;
  return true;
}

// A random 32-bit number in hexadecimal.
bool isHex(QStringView s) {
  if (s.size() < 4 || s.size() > 8) return false;
  for (const QChar c : s)
    if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) return false;
  return true;
}

// Qt's six random letters and digits. Six small letters alone read as a
// word ("backup"), which may be someone's own copy: those stay.
bool isQtRandom(QStringView s) {
  if (s.size() != 6) return false;
  bool mixed = false;
  for (const QChar c : s) {
    const bool small = c >= u'a' && c <= u'z';
    if (!small && !(c >= u'0' && c <= u'9') && !(c >= u'A' && c <= u'Z')) return false;
    mixed = mixed || !small;
  }
  return mixed;
}

void sweepFolder(int dir, const QDateTime& before, const QStringList& saveFileTargets, int depth,
                 int& removed) {
  DIR* listing = ::fdopendir(dir);
  if (!listing) {
    ::close(dir);
    return;
  }
  const qint64 limit = before.toMSecsSinceEpoch();
  QList<QByteArray> below;
  while (const dirent* entry = ::readdir(listing)) {
    const QByteArray raw(entry->d_name);
    if (raw == "." || raw == "..") continue;
    struct stat st;
    if (::fstatat(dirfd(listing), raw.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      below << raw;
      continue;
    }
    const qint64 changed = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    if (!S_ISREG(st.st_mode) || changed >= limit) continue;
    if (!isSaveLeftover(QFile::decodeName(raw), saveFileTargets)) continue;
    if (::unlinkat(dirfd(listing), raw.constData(), 0) == 0)
      ++removed;
    else
      qCDebug(lcCore) << "a leftover of a save stayed, errno" << errno;
  }
  // Deep enough for every store; a folder tree deeper than this is not ours.
  if (depth < 8) {
    for (const QByteArray& name : below) {
      const int sub =
          ::openat(dirfd(listing), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (sub >= 0) sweepFolder(sub, before, saveFileTargets, depth + 1, removed);
    }
  }
  ::closedir(listing);
}

}  // namespace

bool isSaveLeftover(const QString& name, const QStringList& saveFileTargets) {
  for (const QString& target : saveFileTargets) {
    if (name.size() == target.size() + 7 && name.startsWith(target) && name[target.size()] == u'.' &&
        isQtRandom(QStringView(name).mid(target.size() + 1)))
      return true;
  }
  if (!name.startsWith(u'.') || name.size() < 4) return false;
  if (name.endsWith(QLatin1String(".tmp"))) {
    const QStringView body = QStringView(name).mid(1, name.size() - 5);
    const qsizetype dot = body.lastIndexOf(u'.');
    return dot > 0 && isBase36(body.mid(dot + 1));
  }
  const qsizetype mark = name.lastIndexOf(QLatin1String(".tmp-"));
  return mark > 1 && isHex(QStringView(name).mid(mark + 5));
}

namespace {

int sweepRoot(const QString& root, const QDateTime& before, const QStringList& saveFileTargets, int flags) {
  const int dir = ::open(nameOf(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | flags);
  if (dir < 0) return 0;
  int removed = 0;
  sweepFolder(dir, before, saveFileTargets, 0, removed);
  return removed;
}

}  // namespace

int removeSaveLeftovers(const QString& root, const QDateTime& before, const QStringList& saveFileTargets) {
  return sweepRoot(root, before, saveFileTargets, 0);
}

int removeAllSaveLeftovers(const QDateTime& before) {
  const Globals& g = globals();
  int removed = removeSaveLeftovers(g.dataRoot, before);
  // Folders outside the data root, each once.
  for (const QString& root : {g.folder, g.attachDir}) {
    if (root.isEmpty() || QDir::cleanPath(root).startsWith(QDir::cleanPath(g.dataRoot) + "/")) continue;
    removed += removeSaveLeftovers(root, before);
  }
  // The clipboard history lies beside the data roots and is shared by both
  // workspaces, so a copy on the other one may be saving there: what is older
  // by another minute goes. A link in its place is no folder of ours.
  removed += sweepRoot(g.clipDir, before.addSecs(-60), {}, O_NOFOLLOW);
  const QFileInfo defaults(defaultsPath());
  removed += removeSaveLeftovers(defaults.path(), before.addSecs(-60), {defaults.fileName()});
  if (removed > 0) qCInfo(lcCore) << "leftovers of interrupted saves removed:" << removed;
  return removed;
}

}  // namespace nork
