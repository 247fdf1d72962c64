#pragma once

// "--qt-snapshot out": the quick task panel with the hub's page, drawn into a
// PNG file about four seconds after the start; the program then ends.

#include <QStringList>

#include "app/snapshots/switch_scene.h"

namespace nork {

// Shows the panel and after four seconds writes the page's picture to the
// path (a failed write is let go) and ends the program with status 0. An
// empty path ends it with status 2 and a message.
void quickTaskSnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
