#pragma once

// "--shot-snapshot out1 out2": the screenshot editor over a sample picture,
// drawn into out1, and its finished selection with four marks into out2; the
// program then ends.

#include <QStringList>

#include "app/snapshots/switch_scene.h"

namespace nork {

// Renders both pictures about a second after the editor is shown and ends the
// program with status 0; without both paths it ends with status 2 and a
// message, and with status 1 when the sample picture cannot be made.
void shotSnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
