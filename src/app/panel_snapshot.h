#pragma once

// "--panel-snapshot out mode [height] [paused]": the live panel of a sample
// recording, drawn into a PNG file; the program then ends.

#include <QStringList>
#include <optional>

namespace nork {

class DeskTools;
class Model;

struct PanelSnapshotPlan {
  QString out;
  QString mode;
  int height = 900;
  bool paused = false;
  bool complete = true;  // false when the path or the mode is missing
};
// None without the switch.
std::optional<PanelSnapshotPlan> panelSnapshotPlan(const QStringList& args);

// Puts the sample recording on the model's recorder, shows the panel in a
// borderless window off the screen, 380 wide and the plan's height, and after
// 1.5 seconds writes its picture and ends the program with status 0. An
// incomplete plan ends it with status 2 and a message.
void runPanelSnapshot(Model& m, DeskTools& tools, const PanelSnapshotPlan& plan);

}  // namespace nork
