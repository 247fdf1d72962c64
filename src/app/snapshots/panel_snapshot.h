#pragma once

// "--panel-snapshot out mode [height] [paused]": the live panel of a sample
// recording, drawn into a PNG file; the program then ends.

#include <QStringList>

#include "app/snapshots/switch_scene.h"

namespace nork {

// Puts the sample recording on the model's recorder, shows the panel in a
// borderless window off the screen, 380 wide and the given height (900 when
// missing or out of range), paused when a fourth value is there, and after
// 1.5 seconds writes its picture and ends the program with status 0. Without
// the path and the mode it ends with status 2 and a message.
void panelSnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
