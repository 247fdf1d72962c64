#pragma once

// Which applications count as calls: the conferencing applications and web
// browsers that may hold the microphone, told apart by the program file the
// sound server reports for each recording stream.

#include <QList>
#include <QString>
#include <QtGlobal>

#include "platform/mic_streams.h"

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

// The listed applications among the sound server's recording streams, in its
// order. Paused streams, streams of `ownPid` or of no process and streams of
// unlisted programs are left out.
QList<FlowMicUser> flowMicUsersFrom(const QList<MicStream>& streams, qint64 ownPid);

}  // namespace nork
