#pragma once

// "--card-snapshot out [busy]": the AI result card with a sample result and
// one earlier version, drawn into a PNG file; the program then ends.

#include <QStringList>

#include "app/snapshots/switch_scene.h"

namespace nork {

// Shows the card off the screen, drawn while a revision runs when the second
// value is "busy", and after a second writes its picture to the path and ends
// the program with status 0.
void cardSnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
