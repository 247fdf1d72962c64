#pragma once

// "--bar-snapshot out edge [mode] [at]" and "--tour-snapshot folder": the
// floating bar, and the help panel with the tour's cards, drawn into PNG
// files; the program then ends.

#include <QList>
#include <QStringList>
#include <optional>

#include "ui/kit/desk_tool.h"

class QWidget;

namespace nork {

// The bar's pieces are drawn on grey in a frameless window off the screen:
// the window is made first, since their models hang on it; then `view` goes
// in and a second later the picture is written to `out` and the program ends
// with status 0.
QWidget* greySnapshotWindow();
void saveGreySnapshot(QWidget* window, QWidget* view, const QString& out);

struct BarSnapshotPlan {
  QString out;
  QString edge;
  std::optional<QString> mode;  // present: the bar is open; "open" keeps the model's mode
  double at = 0.5;
};
// None without the switch.
std::optional<BarSnapshotPlan> barSnapshotPlan(const QStringList& args);

// Shows the bar of a fresh model off the screen and after a second writes
// its picture to the plan's file and ends the program with status 0.
// `tiles`: what the desk tools offer the bar.
void runBarSnapshot(const BarSnapshotPlan& plan, const QList<BarTile>& tiles);

// The folder after "--tour-snapshot"; an empty text when none follows; none
// without the switch.
std::optional<QString> tourSnapshotFolder(const QStringList& args);

}  // namespace nork
