#pragma once

// Start at login as an XDG autostart entry: a copy of the application's
// launcher in $XDG_CONFIG_HOME/autostart (default ~/.config/autostart), with
// the running program's own path, which the desktop session starts at login.

#include <QByteArray>
#include <QString>

#include "core/result.h"

namespace nork {

// <config>/autostart/nork.desktop
QString autostartFile();

// The launcher's text with Exec set to `program`, quoted as the desktop
// entry rules ask.
QByteArray autostartEntry(const QString& program);

// Whether the session will start the program: the entry exists, is a desktop
// entry and is not hidden or switched off.
bool autostartEnabled();

// Writes the entry atomically (on) or removes it (off). A missing entry is
// already off.
Done setAutostart(bool on, const QString& program);

}  // namespace nork
