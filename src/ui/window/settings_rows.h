#pragma once

// The blocks of the settings sheet that the desk tools offer, given to the
// window by the program's wiring; each stands at the sheet's place it names.

#include <QList>

#include "ui/kit/desk_tool.h"

namespace nork {

using SettingsRows = QList<SettingsBlock>;

}  // namespace nork
