#include "core/stored_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "core/json_codec.h"

namespace nork {

std::optional<QByteArray> readBytes(const QString& path) {
  if (path.isEmpty() || QFileInfo(path).isDir()) return std::nullopt;
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
  return f.readAll();
}

std::optional<QString> readText(const QString& path) {
  const auto bytes = readBytes(path);
  if (!bytes) return std::nullopt;
  QString text = QString::fromUtf8(*bytes);
  text.remove(QChar::ReplacementCharacter);
  // An empty file is an empty text, not a missing one.
  return text.isNull() ? QStringLiteral("") : text;
}

void keepBroken(const QString& path, const std::function<bool(const QByteArray&)>& decodes) {
  const auto bytes = readBytes(path);
  if (!bytes || bytes->isEmpty() || decodes(*bytes)) return;
  const QString stamp = localStamp(QDateTime::currentDateTime(), "yyyyMMdd-HHmmss");
  writeFileAtomic(path + ".broken-" + stamp, *bytes);
}

bool writeFileAtomic(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  if (f.write(bytes) != bytes.size()) {
    f.cancelWriting();
    return false;
  }
  return f.commit();
}

}  // namespace nork
