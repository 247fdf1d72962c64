#pragma once

// "--hk-snapshot out": the hot-key settings with the screenshot settings under
// them, drawn into a PNG file; the program then ends.

#include <QStringList>
#include <optional>

#include "ui/window/settings_rows.h"

namespace nork {

// The path after the switch; an empty text when the switch has none; none
// without the switch.
std::optional<QString> hotKeySnapshotPath(const QStringList& args);

// Shows the settings 440 wide in a borderless window off the screen and after
// one second writes its picture to `path` and ends the program with status 0.
// An empty path ends it with status 2 and a message.
void hkSnapshotTest(const SettingsRows& blocks, const QString& path);

}  // namespace nork
