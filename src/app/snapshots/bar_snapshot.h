#pragma once

// "--bar-snapshot out edge [mode] [at]": the floating bar drawn into a PNG
// file; the program then ends. The grey window it is drawn in serves the
// bar's other pieces too.

#include <QStringList>

#include "app/snapshots/switch_scene.h"

class QWidget;

namespace nork {

// The bar's pieces are drawn on grey in a frameless window off the screen:
// the window is made first, since their models hang on it; then `view` goes
// in and a second later the picture is written to `out` and the program ends
// with status 0.
QWidget* greySnapshotWindow();
void saveGreySnapshot(QWidget* window, QWidget* view, const QString& out);

// Shows the bar of a fresh model, with the tiles the desk tools offer, off the
// screen and after a second writes its picture and ends the program with
// status 0. With a mode the bar is open ("open" keeps the model's mode); `at`
// is its place along the edge, 0.5 when missing or not a number.
void barSnapshot(const SwitchScene& scene, const QStringList& values);

}  // namespace nork
