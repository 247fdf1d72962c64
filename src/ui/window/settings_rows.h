#pragma once

// The rows of the settings sheet that other parts of the program fill, given
// to the window by the program's wiring.

#include <QtGlobal>
#include <functional>

class QWidget;

namespace nork {

struct SettingsRows {
  // The updater's row, with the test whether a recording runs.
  std::function<QWidget*(std::function<bool()> recording)> updateRow;
  // The contents of the "Скріни" block.
  std::function<QWidget*()> shotSettings;
  // Restarts the floating bar's tour.
  std::function<void()> startTour;
};

}  // namespace nork
