#pragma once

#include <QStringList>
#include <optional>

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
std::optional<SnapshotPlan> snapshotPlan(const QStringList& args);

// Sets the screen on the model and, after the plan's wait, writes the
// content's picture as a PNG; the program keeps running.
void runSnapshot(Model& m, QWidget* content, const SnapshotPlan& plan);

}  // namespace nork
