#include "platform/private_folders.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "core/log.h"

namespace nork {

namespace {

bool processGone(pid_t pid) {
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

const QStringList& privateKinds() {
  static const QStringList kinds{QStringLiteral("ai"), QStringLiteral("work"), QStringLiteral("audio"),
                                 QStringLiteral("update")};
  return kinds;
}

QString privateBase(bool runtime) {
  if (runtime) {
    const QString base = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!base.isEmpty() && QFileInfo(base).isDir()) return base;
  }
  QDir().mkpath(QDir::tempPath());
  return QDir::tempPath();
}

QString privateFolderTemplate(const QString& kind, bool runtime) {
  return privateBase(runtime) + QStringLiteral("/nork-") + kind + u'-' + QString::number(::getpid()) +
         QStringLiteral("-XXXXXX");
}

QString makePrivateFolder(const QString& kind, bool runtime) {
  QByteArray name = QFile::encodeName(privateFolderTemplate(kind, runtime));
  if (!::mkdtemp(name.data())) return {};  // mode 0700
  return QFile::decodeName(name);
}

int removeLeftoverPrivateFolders() {
  static const QRegularExpression shape(
      QStringLiteral("^nork-(%1)-([0-9]+)-[A-Za-z0-9]{6}$").arg(privateKinds().join(u'|')));
  QStringList bases{privateBase(true), privateBase(false)};
  bases.removeDuplicates();
  int removed = 0;
  for (const QString& base : bases) {
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& name : names) {
      const QRegularExpressionMatch match = shape.match(name);
      if (!match.hasMatch()) continue;
      bool ok = false;
      const pid_t pid = pid_t(match.captured(2).toLongLong(&ok));
      if (!ok || pid <= 0 || pid == ::getpid() || !processGone(pid)) continue;
      const QString path = base + u'/' + name;
      struct stat st {};
      if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISDIR(st.st_mode) ||
          st.st_uid != ::getuid())
        continue;
      if (QDir(path).removeRecursively()) {
        ++removed;
        qCDebug(lcPlatform) << "removed a folder left by an ended run:" << name;
      }
    }
  }
  return removed;
}

}  // namespace nork
