/*
 * Lists and removes regular files through a descriptor of their folder, so the checks and the
 * removal stay in the folder that was opened even if its path is replaced meanwhile. Listing and
 * removal each open the folder anew. A listed file may therefore be gone or of another kind by
 * then, which is why removal checks its type again.
 */
#include "core/own_files.h"

#include <QFile>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nork {

namespace {

// The folder itself, never a link in its place; -1 with errno set otherwise.
int openOwnFolder(const QString& folder) {
  return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

Result<QList<OwnFile>> ownFiles(const QString& folder, const std::function<bool(const QString& name)>& ours) {
  const int fd = openOwnFolder(folder);
  if (fd < 0) {
    if (errno == ENOENT) return QList<OwnFile>{};
    return Failure{QStringLiteral("Папку «%1» не прибрано: це не справжня папка програми").arg(folder)};
  }
  // From here the stream owns fd: closedir closes it, and only a failed fdopendir leaves that to
  // us.
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return Failure{QStringLiteral("Папку «%1» не вдалося прочитати").arg(folder)};
  }
  QList<OwnFile> out;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray raw(entry->d_name);
    const QString name = QFile::decodeName(raw);
    // A name whose bytes are not UTF-8 is no name the program gave.
    if (QFile::encodeName(name) != raw || !ours(name)) continue;
    struct stat st;
    if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
    out.append({name, QDateTime::fromSecsSinceEpoch(st.st_mtim.tv_sec, Qt::UTC)});
  }
  ::closedir(dir);
  return out;
}

bool isOwnFolder(const QString& folder) {
  const int fd = openOwnFolder(folder);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

bool removeOwnFile(const QString& folder, const QString& name) {
  // An absolute name would make fstatat and unlinkat ignore the folder descriptor, and "../x"
  // would climb out of it.
  if (name.isEmpty() || name.contains(u'/')) return false;
  const int fd = openOwnFolder(folder);
  if (fd < 0) return false;
  const QByteArray raw = QFile::encodeName(name);
  struct stat st;
  const bool removed = ::fstatat(fd, raw.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                       ::unlinkat(fd, raw.constData(), 0) == 0;
  ::close(fd);
  return removed;
}

}  // namespace nork
