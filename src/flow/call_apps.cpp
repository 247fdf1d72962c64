/*
 * Turns the sound server's recording streams into the call applications that hold the microphone.
 * flowMicUsersFrom() filters the streams and passes each remaining program name to
 * flowCallAppName(), which walks the table from flowCallApps() and returns a display name, or an
 * empty string that drops the stream.
 */
#include "flow/call_apps.h"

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

// Only the beginning has to match, so "firefox-bin" still finds the "firefox" row. Case counts,
// which is why "Discord" and "discord" each need a row.
QString flowCallAppName(const QString& binary) {
  if (binary.isEmpty()) return {};
  for (const FlowCallApp& app : flowCallApps())
    if (binary.startsWith(app.prefix, Qt::CaseSensitive)) return app.name;
  return {};
}

// Streams are not merged: a program with two open recordings appears twice.
QList<FlowMicUser> flowMicUsersFrom(const QList<MicStream>& streams, qint64 ownPid) {
  QList<FlowMicUser> users;
  for (const MicStream& stream : streams) {
    if (stream.corked || stream.pid <= 0 || stream.pid == ownPid) continue;
    const QString name = flowCallAppName(stream.binary);
    if (!name.isEmpty()) users.append({name, stream.binary, stream.pid, stream.icon});
  }
  return users;
}

}  // namespace nork
