#include "core/defaults.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QMutex>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>

#include <sys/stat.h>

#include "core/log.h"
#include "core/stored_files.h"

namespace nork {

namespace {

std::optional<QJsonObject> decodeDefaults(const QByteArray& bytes) {
  if (bytes.trimmed().isEmpty()) return QJsonObject();
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

// Neither a link nor anything but a regular file: Qt's writer would follow
// the one and wait on a FIFO.
bool isPlainOrMissing(const QString& path) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
  // Too large to be ours: read as empty (it was kept aside before opening).
  if (device.size() > storeCap::defaults) return true;
  const QByteArray bytes = device.read(storeCap::defaults);
  // An unreadable file counts as empty defaults rather than blocking start-up.
  const auto decoded = decodeDefaults(bytes);
  if (!decoded) return true;
  const QJsonObject& obj = *decoded;
  for (auto it = obj.begin(); it != obj.end(); ++it) map.insert(it.key(), it.value().toVariant());
  return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
  if (!isPlainOrMissing(defaultsPath())) return false;
  QJsonObject obj;
  for (auto it = map.begin(); it != map.end(); ++it) {
    QJsonValue v = QJsonValue::fromVariant(it.value());
    // Values JSON cannot hold are kept as their text rather than dropped.
    if (v.isNull() && !it.value().isNull()) v = it.value().toString();
    obj.insert(it.key(), v);
  }
  const QByteArray bytes = QJsonDocument(obj).toJson(QJsonDocument::Indented);
  if (device.write(bytes) != bytes.size()) return false;
  // A full disk shows only when the buffer goes out; failing here keeps the
  // old file, where committing would replace it with an empty one.
  auto* file = qobject_cast<QFileDevice*>(&device);
  return !file || file->flush();
}

}  // namespace

QSettings::Format jsonSettingsFormat() {
  static const QSettings::Format format = QSettings::registerFormat("json", readJson, writeJson);
  return format;
}

QString defaultsPath() {
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + "/.config";
  return config + "/nork/defaults.json";
}

std::unique_ptr<QSettings> openDefaults() {
  const QString path = defaultsPath();
  // A link or special file is never opened: Qt would follow the one and wait
  // on a FIFO. The path below lies under a file, where nothing can be read or
  // written, so the values live in memory for this run.
  const auto inMemory = [] {
    return std::make_unique<QSettings>(QStringLiteral("/dev/null/defaults.json"), jsonSettingsFormat());
  };
  // Qt's lock beside it is opened the same way, and waited on for ever.
  if (!isPlainOrMissing(path + QStringLiteral(".lock"))) {
    static std::atomic<bool> told = false;
    if (!told.exchange(true))
      qCWarning(lcApp) << "defaults kept in memory only: their lock file is not a regular file";
    return inMemory();
  }
  struct stat st;
  const bool exists = ::lstat(QFile::encodeName(path).constData(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) return inMemory();
  if (exists) {
    // Before the first write replaces an undecodable file, its bytes go aside
    // (once for each state of the file); when that cannot be done, the file
    // is never written.
    static QMutex mutex;
    static QHash<QString, QByteArray> seen;
    const QByteArray state =
        QByteArray::number(quint64(st.st_ino)) + ':' + QByteArray::number(qint64(st.st_size)) + ':' +
        QByteArray::number(qint64(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(st.st_mtim.tv_nsec));
    QMutexLocker lock(&mutex);
    if (seen.value(path) != state) {
      const Done kept = keepBroken(
          path, [](const QByteArray& bytes) { return decodeDefaults(bytes).has_value(); },
          storeCap::defaults);
      if (!kept) {
        qCDebug(lcApp) << "defaults kept in memory only:" << kept.error();
        return inMemory();
      }
      seen.insert(path, state);
    }
  }
  return std::make_unique<QSettings>(path, jsonSettingsFormat());
}

}  // namespace nork
