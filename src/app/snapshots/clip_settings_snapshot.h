#pragma once

// "--clip-settings-snapshot out": the clipboard settings drawn into a PNG
// file; the program then ends.

#include <QStringList>

#include "app/snapshots/switch_scene.h"

namespace nork {

// Shows the settings at their window's size (460 wide, at least 600 high) in a borderless window
// off the screen and after one second writes its picture to the path and ends
// the program with status 0. An empty path ends it with status 2 and a message.
void clipSettingsSnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
