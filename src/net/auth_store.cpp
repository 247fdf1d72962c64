/*
 * Builds the login record and replaces auth.json with it in one step. The bytes go into a
 * temporary file in the same folder, are flushed, and are then renamed over the target, so a
 * reader finds either the old file or the new one whole. Failures before the rename remove the
 * temporary file and give one common text, with errno in the debug log.
 */
#include "net/auth_store.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/globals.h"
#include "core/log.h"

namespace nork {

namespace {

Failure notSaved() {
  return Failure{QStringLiteral("Не вдалося зберегти вхід у файл auth.json")};
}

// write() may take fewer bytes than asked: of 300 bytes it may take 200, and the next round starts
// 200 further with 100 left. An interrupted call is repeated; a zero result counts as failure, or
// the loop might never end.
bool writeAll(int fd, const QByteArray& bytes) {
  const char* p = bytes.constData();
  qint64 left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    left -= n;
  }
  return true;
}

}  // namespace

QString authFile() {
  return globals().dataRoot + "/auth.json";
}

QJsonObject authRecord(const QJsonObject& reply, const QString& login) {
  const QJsonValue company = reply.value("company");
  const QJsonValue name = reply.value("user").toObject().value("name");
  return {{"token", reply.value("token").toString()},
          {"company", company.isString() ? company.toString() : QStringLiteral("kalyn")},
          {"name", name.isString() ? name.toString() : QString()},
          {"login", login}};
}

Done writePrivateFile(const QString& path, const QByteArray& bytes) {
  const QFileInfo info(path);
  const QString folder = info.path();
  if (!QDir().mkpath(folder)) {
    qCDebug(lcNet) << "no folder for the login file, errno" << errno;
    return notSaved();
  }
  const QByteArray dir = QFile::encodeName(folder);
  // The create, rename and unlink below go through this descriptor, so they stay in one folder
  // even if its path is changed meanwhile.
  const int dirFd = ::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return notSaved();
  const QByteArray target = QFile::encodeName(info.fileName());

  // Made with 0600 and no more: the umask can only take rights away, and the
  // fchmod below fixes an odd ACL default. No moment with wider rights.
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temp = "." + target + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    fd = ::openat(dirFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // Only a name already taken is worth another random one; other errors would come back.
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    qCDebug(lcNet) << "login file not created, errno" << errno;
    ::close(dirFd);
    return notSaved();
  }
  const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  // Closed on its own line so that the descriptor is released even when writing failed.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::renameat(dirFd, temp.constData(), dirFd, target.constData()) != 0) {
    qCDebug(lcNet) << "login file not written, errno" << errno;
    ::unlinkat(dirFd, temp.constData(), 0);
    ::close(dirFd);
    return notSaved();
  }
  // The rename has already put the new file in place, so a failed folder flush is logged and the
  // save still counts as done.
  if (::fsync(dirFd) != 0) qCDebug(lcNet) << "folder not flushed after the login, errno" << errno;
  ::close(dirFd);
  return {};
}

Done saveAuth(const QJsonObject& record) {
  return writePrivateFile(authFile(), QJsonDocument(record).toJson(QJsonDocument::Compact));
}

}  // namespace nork
