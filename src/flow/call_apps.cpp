#include "flow/call_apps.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace nork {

const QList<FlowCallApp>& flowCallApps() {
  // Program names as the packages of each application install them (also
  // inside Flatpak and Snap); browsers carry the locative the texts need.
  static const QList<FlowCallApp> table{
      {"Discord", "Discord"},
      {"discord", "Discord"},
      {"zoom", "Zoom"},
      {"ZoomWebviewHost", "Zoom"},
      {"teams-for-linux", "Teams"},
      {"ms-teams", "Teams"},
      {"skypeforlinux", "Skype"},
      {"Telegram", "Telegram"},
      {"telegram-desktop", "Telegram"},
      {"whatsapp", "WhatsApp"},
      {"WhatsApp", "WhatsApp"},
      {"Viber", "Viber"},
      {"viber", "Viber"},
      {"slack", "Slack"},
      {"Slack", "Slack"},
      {"chrome", "браузері"},
      {"google-chrome", "браузері"},
      {"chromium", "браузері"},
      {"WebKitWebProcess", "браузері"},
      {"epiphany", "браузері"},
      {"firefox", "браузері"},
      {"brave", "браузері"},
      {"msedge", "браузері"},
      {"microsoft-edge", "браузері"},
      {"opera", "браузері"},
  };
  return table;
}

QString flowCallAppName(const QString& binary) {
  if (binary.isEmpty()) return {};
  for (const FlowCallApp& app : flowCallApps())
    if (binary.startsWith(app.prefix, Qt::CaseSensitive)) return app.name;
  return {};
}

QList<FlowMicUser> flowMicUsersFromJson(const QByteArray& json, qint64 ownPid) {
  QList<FlowMicUser> users;
  const QJsonDocument doc = QJsonDocument::fromJson(json);
  if (!doc.isArray()) return users;
  for (const QJsonValue& item : doc.array()) {
    const QJsonObject stream = item.toObject();
    if (stream.value("corked").toBool(false)) continue;
    const QJsonObject props = stream.value("properties").toObject();
    bool ok = false;
    const qint64 pid = props.value("application.process.id").toString().toLongLong(&ok);
    if (!ok || pid == ownPid) continue;
    const QString binary = props.value("application.process.binary").toString();
    const QString name = flowCallAppName(binary);
    if (name.isEmpty()) continue;
    users.append({name, binary, pid, props.value("application.icon_name").toString()});
  }
  return users;
}

}  // namespace nork
