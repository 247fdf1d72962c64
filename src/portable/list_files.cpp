#include "portable/list_files.h"

#include <QFile>
#include <QFileInfo>

#include "core/globals.h"
#include "core/stored_files.h"

namespace nork {

namespace {

// Writes to a list take milliseconds; a lock older than this was left by a
// writer that died.
constexpr int kStaleLockMs = 30000;

QString lockFailedText() {
  return QStringLiteral("Список зайнятий іншим записом");
}

}  // namespace

QString listLockPath() {
  return globals().dataRoot + QStringLiteral("/lists.lock");
}

ListLock::ListLock(int waitMs) : file_(listLockPath()) {
  file_.setStaleLockTime(kStaleLockMs);
  held_ = file_.tryLock(waitMs);
}

QStringList listLines(const QString& path) {
  const std::optional<QString> text = readText(path);
  if (!text) return {};
  return text->split(u'\n', Qt::SkipEmptyParts);
}

Done appendToList(const QString& path, const QString& text) {
  const ListLock lock;
  if (!lock.held()) return Failure{lockFailedText()};
  const QFileInfo info(path);
  if (info.exists() && info.isFile() && !info.isSymLink()) {
    QFile file(path);
    if (file.open(QIODevice::Append)) {
      const QByteArray bytes = text.toUtf8();
      if (file.write(bytes) == bytes.size() && file.flush()) return {};
      return Failure{QStringLiteral("Не вдалося дописати ") + info.fileName()};
    }
  }
  return writeFileAtomic(path, text.toUtf8());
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
