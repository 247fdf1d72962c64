#pragma once

#include <QSettings>
#include <memory>

namespace nork {

// The user-defaults store: a JSON file that keeps each value's type (an integer
// stays an integer, a text stays a text), at $XDG_CONFIG_HOME/nork/defaults.json.
QString defaultsPath();

// The one way to open it. Objects opened on the same file share one in-memory
// copy, so a value set through one is seen by the others at once.
std::unique_ptr<QSettings> openDefaults();

// The JSON format itself, registered with QSettings once.
QSettings::Format jsonSettingsFormat();

}  // namespace nork
