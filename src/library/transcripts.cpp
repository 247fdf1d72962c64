#include "library/transcripts.h"

#include <QFile>
#include <algorithm>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "core/meeting_id.h"

namespace nork {

namespace {

FileStamp stampFrom(const struct stat& st) {
  return FileStamp{true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   quint64(st.st_ino)};
}

// Walks a folder's entries as raw names; closes it on every path.
template <typename Visit>
void eachEntry(const QString& dir, Visit visit) {
  DIR* d = ::opendir(QFile::encodeName(dir).constData());
  if (!d) return;
  while (const dirent* e = ::readdir(d)) {
    const QByteArrayView name(e->d_name);
    if (name == "." || name == "..") continue;
    visit(::dirfd(d), name);
  }
  ::closedir(d);
}

const QByteArray& shapedSuffix() {
  static const QByteArray suffix = QStringLiteral(" · оформлено.md").toUtf8();
  return suffix;
}

}  // namespace

FileStamp stampOf(const QString& path) {
  struct stat st;
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return stampFrom(st);
}

OpenFolder::OpenFolder(const QString& dir) {
  if (dir.isEmpty()) return;
  const int fd = ::open(QFile::encodeName(dir).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0)
    fd_ = std::shared_ptr<const int>(new int(fd), [](const int* p) {
      ::close(*p);
      delete p;
    });
}

FileStamp OpenFolder::stampOf(const QString& name) const {
  struct stat st;
  if (!fd_ || !isSafeName(name) || ::fstatat(*fd_, QFile::encodeName(name).constData(), &st, 0) != 0)
    return {};
  return stampFrom(st);
}

bool OpenFolder::soleFile(const QString& name, bool orMissing) const {
  struct stat st;
  if (!fd_ || !isSafeName(name)) return false;
  if (::fstatat(*fd_, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
    return orMissing && errno == ENOENT;
  return S_ISREG(st.st_mode) && st.st_nlink == 1;
}

QDateTime TranscriptEntry::modified() const {
  if (!stamp.exists) return {};
  return QDateTime::fromMSecsSinceEpoch(stamp.modifiedNs / 1000000, Qt::UTC);
}

FolderListing listFolder(const QString& folder) {
  FolderListing out;
  eachEntry(folder, [&](int dirFd, QByteArrayView raw) {
    if (raw.endsWith(shapedSuffix())) {
      out.shaped.insert(QFile::decodeName(raw.chopped(shapedSuffix().size()).toByteArray()));
      return;
    }
    // ".txt" alone is a hidden file without an extension, not a transcript.
    if (!raw.endsWith(".txt") || raw.size() == 4) return;
    const QString name = QFile::decodeName(raw.toByteArray());
    if (!isSafeName(stemOf(name))) return;
    TranscriptEntry entry;
    entry.path = folder + "/" + name;
    entry.name = name;
    entry.stem = stemOf(name);
    struct stat st;
    if (::fstatat(dirFd, raw.data(), &st, 0) == 0) {
      entry.stamp = stampFrom(st);
      entry.folder = S_ISDIR(st.st_mode);
    }
    out.transcripts.append(std::move(entry));
  });
  // Unreadable times sort after every readable one.
  std::stable_sort(out.transcripts.begin(), out.transcripts.end(),
                   [](const TranscriptEntry& a, const TranscriptEntry& b) {
                     if (!b.stamp.exists) return a.stamp.exists;
                     return a.stamp.exists && a.stamp.modifiedNs > b.stamp.modifiedNs;
                   });
  return out;
}

QStringList transcripts() {
  QStringList out;
  for (const TranscriptEntry& e : listFolder(globals().folder).transcripts) out << e.path;
  return out;
}

QSet<QString> namesIn(const QString& dir, const QByteArray& suffix) {
  QSet<QString> out;
  eachEntry(dir, [&](int, QByteArrayView raw) {
    if (raw.endsWith(suffix)) out.insert(QFile::decodeName(raw.toByteArray()));
  });
  return out;
}

}  // namespace nork
