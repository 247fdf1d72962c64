#include "core/defaults.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStandardPaths>

namespace nork {

namespace {

bool readJson(QIODevice& device, QSettings::SettingsMap& map) {
  const QByteArray bytes = device.readAll();
  if (bytes.trimmed().isEmpty()) return true;
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  // An unreadable file counts as empty defaults rather than blocking start-up.
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return true;
  const QJsonObject obj = doc.object();
  for (auto it = obj.begin(); it != obj.end(); ++it) map.insert(it.key(), it.value().toVariant());
  return true;
}

bool writeJson(QIODevice& device, const QSettings::SettingsMap& map) {
  QJsonObject obj;
  for (auto it = map.begin(); it != map.end(); ++it) {
    QJsonValue v = QJsonValue::fromVariant(it.value());
    // Values JSON cannot hold are kept as their text rather than dropped.
    if (v.isNull() && !it.value().isNull()) v = it.value().toString();
    obj.insert(it.key(), v);
  }
  return device.write(QJsonDocument(obj).toJson(QJsonDocument::Indented)) >= 0;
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
  return std::make_unique<QSettings>(defaultsPath(), jsonSettingsFormat());
}

}  // namespace nork
