#pragma once

// Which listed applications hold the microphone now, from the sound server's
// streams as the program follows them (no waiting, no program started), and
// their icons and window titles.

#include <QDateTime>
#include <QIcon>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

#include "flow/call_apps.h"

namespace nork {

// The listed applications among the recording streams of other processes;
// none while the sound server cannot be reached.
QList<FlowMicUser> flowMicUsers();

// The icon of the user's application: its window's icon, else the icon its
// stream or its program name names in the icon theme; null when none is found.
QIcon flowAppIcon(const FlowMicUser& user);

// The longest title of the process's windows; empty when it shows none.
QString flowWindowTitle(qint64 pid);

}  // namespace nork

namespace nork {

// What call detection reaches outside the controller; an empty member means
// the real thing (the probes above, the clock, the sound, the recorder).
struct FlowCallSeams {
  std::function<QList<FlowMicUser>()> micUsers;
  std::function<QIcon(const FlowMicUser&)> icon;
  std::function<QString(qint64 pid)> title;
  std::function<QDateTime()> now;
  std::function<void(const QString& sound)> play;
  // The recorder: whether there is one, its start while a recording runs,
  // stopping it, and starting it with the system audio.
  std::function<bool()> hasRecorder;
  std::function<std::optional<QDateTime>()> started;
  std::function<void()> stop;
  std::function<void()> startWithSystemAudio;
};

}  // namespace nork
