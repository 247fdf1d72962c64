#pragma once

// The tiles the program's bar shows: its own and the screenshot tool's, as the
// desk tools offer them.

#include <QList>

#include "ui/bar/bar_tiles.h"
#include "ui/screenshot/shot.h"

namespace nork::test {

struct ProgramTiles {
  Shot shot;
  QList<BarTile> tiles{flowTiles([](const QString&) {}) + shot.barTiles()};
};

}  // namespace nork::test
