#include "core/defaults.h"

#include <QDir>
#include <QElapsedTimer>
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

// Writes of the file by this process, so its own readers see them at once.
std::atomic<quint64> defaultsWrites = 0;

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
  const bool flushed = !file || file->flush();
  ++defaultsWrites;
  return flushed;
}

// What tells a rewrite apart: the safe write puts a new file in place.
struct FileState {
  bool exists = false;
  quint64 inode = 0;
  qint64 size = 0, seconds = 0, nanoseconds = 0;
  bool operator==(const FileState&) const = default;
};

FileState fileState(const QString& path) {
  struct stat st;
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return {true, quint64(st.st_ino), qint64(st.st_size), qint64(st.st_mtim.tv_sec),
          qint64(st.st_mtim.tv_nsec)};
}

struct DefaultsStore {
  QMutex mutex;
  bool loaded = false;
  QString path;
  quint64 writes = 0;
  FileState state;
  QElapsedTimer checked;
  QHash<QString, QVariant> values;
};

DefaultsStore& defaultsStore() {
  static DefaultsStore store;
  return store;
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

QVariant storedDefault(const QString& key) {
  DefaultsStore& store = defaultsStore();
  // The path follows the environment, which tests change between cases.
  const QString path = defaultsPath();
  QMutexLocker lock(&store.mutex);
  const quint64 writes = defaultsWrites.load();
  bool stale = !store.loaded || path != store.path || writes != store.writes;
  if (!stale && store.checked.hasExpired(1000)) {
    store.checked.start();
    stale = fileState(path) != store.state;
  }
  if (stale) {
    // Taken before the read, so a write that lands during it shows as a change.
    store.path = path;
    store.writes = writes;
    store.state = fileState(path);
    store.checked.start();
    store.values.clear();
    // Read through the one way to open the file, with all its care for odd files.
    const auto settings = openDefaults();
    for (const QString& k : settings->allKeys()) store.values.insert(k, settings->value(k));
    store.loaded = true;
  }
  return store.values.value(key);
}

void defaultsChanged() {
  ++defaultsWrites;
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
