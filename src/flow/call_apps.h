#pragma once

// Which applications count as calls: the conferencing applications and web
// browsers that may hold the microphone, told apart by the program file the
// sound server reports for each recording stream.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace nork {

struct FlowCallApp {
  QString prefix;  // begins the program's name, case-sensitive
  QString name;    // as the texts show it
};

// First match wins; later rows are not tried.
const QList<FlowCallApp>& flowCallApps();

// The display name of the application a program name belongs to; empty when none.
QString flowCallAppName(const QString& binary);

struct FlowMicUser {
  QString name;    // display name from the table
  QString bundle;  // the program's full name
  qint64 pid = 0;
  QString icon;  // the icon name the stream announces, if any

  friend bool operator==(const FlowMicUser&, const FlowMicUser&) = default;
};

// The listed applications in the sound server's list of recording streams
// ("pactl -f json list source-outputs"), in its order. Paused streams, streams
// of `ownPid` and streams of unlisted programs are left out; an unreadable
// list gives none.
QList<FlowMicUser> flowMicUsersFromJson(const QByteArray& json, qint64 ownPid);

}  // namespace nork
