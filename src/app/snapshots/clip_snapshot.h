#pragma once

// "--clip-snapshot folder": the clipboard panel over a sample history, drawn
// in a few states into PNG files in the folder; the program then ends.

#include <QStringList>

#include "app/snapshots/switch_scene.h"

namespace nork {

// Draws the panel 1100 wide with every entry ("clip-all.png"), with a search
// that finds nothing ("clip-search.png"), on a folder ("clip-folder.png"), on
// an empty tag ("clip-tag.png"), naming a new folder ("clip-naming.png") and
// its more menu ("clip-menu.png"); ends the program
// with status 0, or with 2 and a message when the folder is missing or cannot
// be made. The user's own history is not touched.
void clipSnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
