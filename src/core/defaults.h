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

// One value as this process last read the file: it is parsed once, again
// after a write from this process, and otherwise when a check (at most once a
// second) finds the file changed on disk, so reads cost no file work. Safe
// from any thread.
QVariant storedDefault(const QString& key);
// Makes the next read parse the file again: for writes through openDefaults()
// that may not reach the file (the values then live in Qt's copy in memory).
void defaultsChanged();

// The JSON format itself, registered with QSettings once.
QSettings::Format jsonSettingsFormat();

}  // namespace nork
