#pragma once

// "--clip-settings-snapshot out": the clipboard settings drawn into a PNG
// file; the program then ends.

#include <QStringList>
#include <optional>

namespace nork {

class Clip;

// The path after the switch; an empty text when the switch has none; none
// without the switch.
std::optional<QString> clipSettingsSnapshotPath(const QStringList& args);

// Shows the settings at their window's size (460 wide, at least 600 high) in a borderless window
// off the screen and after one second writes its picture to `path` and ends
// the program with status 0. An empty path ends it with status 2 and a message.
void clipSettingsSnapshotTest(Clip& clip, const QString& path);

}  // namespace nork
