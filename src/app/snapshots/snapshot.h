#pragma once

#include <QStringList>
#include <optional>

#include "app/snapshots/switch_scene.h"

class QWidget;

namespace nork {

class Model;

// What "--snapshot out screen [question]" sets before the picture: the tab to
// open, or one of the screens with a number of their own.
struct SnapshotPlan {
  QString out;
  std::optional<int> screen;  // none when the argument is not a whole number
  QString question;
  int waitMs = 1500;
};
// From the whole command line; none without the switch or its two values.
std::optional<SnapshotPlan> snapshotPlan(const QStringList& args);

// Sets the screen on the model and, after the plan's wait, writes the
// content's picture as a PNG; the program keeps running.
void runSnapshot(Model& m, QWidget* content, const SnapshotPlan& plan);

// "--snapshot" in the launched program: the plan its values make, run on the
// main window's content.
void windowSnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
