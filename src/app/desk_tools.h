#pragma once

// The desk tools (the floating bar, the clipboard and its panel, screenshots,
// the updater, the quick task): each is made here with what it needs of the
// others, and given the program's hooks here and nowhere else.

#include <QStringList>
#include <functional>
#include <memory>

namespace nork {

class Clip;
class ClipPanel;
class Flow;
class QuickTask;
class Recorder;
class Shot;
class Updater;

struct DeskNeeds {
  Recorder* recorder = nullptr;
  // Brings the main window to the front.
  std::function<void()> openMain;
  // Opens the main window's settings sheet.
  std::function<void()> openSettings;
  // Asks to end the program; false when the user kept it running.
  std::function<bool()> quit;
  // A screenshot or screen video was filed into a meeting.
  std::function<void()> filed;
};

class DeskTools {
 public:
  DeskTools();
  ~DeskTools();
  DeskTools(const DeskTools&) = delete;
  DeskTools& operator=(const DeskTools&) = delete;

  // Each made at its first use: a tool nobody asks for (the clipboard of a
  // render switch) reads nothing and starts nothing.
  Flow& flow();
  Clip& clip();
  ClipPanel& clipPanel();
  Shot& shot();
  Updater& updater();
  QuickTask& quickTask();
  // The clipboard history once start() ran; null before.
  Clip* runningClip() const;

  // Gives the tools the program's hooks and starts them.
  void start(const DeskNeeds& needs);
  // The hooks still empty, by name: none once start() ran.
  QStringList emptyHooks();

 private:
  std::unique_ptr<Flow> flow_;
  std::unique_ptr<Clip> clip_;
  std::unique_ptr<ClipPanel> clipPanel_;
  std::unique_ptr<Shot> shot_;
  std::unique_ptr<Updater> updater_;
  std::unique_ptr<QuickTask> quickTask_;
};

// The program's desk tools. Made at the first call and never released: the
// bar and the panels live as long as the process, past its last window.
DeskTools& deskTools();

// The program's toast, beside the floating bar.
void barToast(const QString& text, double seconds);

}  // namespace nork
