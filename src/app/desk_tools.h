#pragma once

// The desk tools (the floating bar, the clipboard and its panel, screenshots,
// the updater) and what the program gives them: their hooks are set here and
// nowhere else.

#include <QStringList>
#include <functional>

namespace nork {

class Recorder;

struct DeskNeeds {
  Recorder* recorder = nullptr;
  // Brings the main window to the front.
  std::function<void()> openMain;
  // Opens the main window's settings sheet.
  std::function<void()> openSettings;
  // Asks to end the program; false when the user kept it running.
  std::function<bool()> quit;
};

// The program's toast, beside the floating bar.
void barToast(const QString& text, double seconds);

// Gives the desk tools what they need and starts them.
void startDeskTools(const DeskNeeds& needs);

// The desk tools' hooks that are still empty, by name: none once the program
// has started them.
QStringList emptyDeskHooks();

}  // namespace nork
