#pragma once

// "--hk-snapshot out": the hot-key settings with the screenshot settings under
// them, drawn into a PNG file; the program then ends.

#include <QStringList>

#include "app/snapshots/switch_scene.h"

namespace nork {

// Shows the settings 440 wide in a borderless window off the screen and after
// one second writes its picture to the path and ends the program with status
// 0. An empty path ends it with status 2 and a message.
void hotKeySnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
