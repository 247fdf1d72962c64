#pragma once

// The desk tools (the floating bar, the clipboard and its panel, screenshots,
// the updater, the quick task): each is made here with what it needs of the
// program and of the others; the program then only iterates them.

#include <QDeadlineTimer>
#include <QHash>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "core/need.h"
#include "ui/window/settings_rows.h"

namespace nork {

class Clip;
class ClipPanel;
class DeskTool;
class Flow;
class QuickTask;
class Recorder;
class Shot;
class UpdateTool;
class Updater;

// What the tools need of the program; each is given, none has an empty
// default.
struct DeskNeeds {
  // Brings the main window to the front.
  Need<void()> openMain;
  // Opens the main window's settings sheet.
  Need<void()> openSettings;
  // Asks to end the program; false when the user kept it running.
  Need<bool()> quit;
  // A screenshot or screen video was filed into a meeting.
  Need<void()> filed;
};

class DeskTools {
 public:
  // `recorder`: the meeting recorder the bar observes; none for tools
  // tested without one.
  DeskTools(Recorder* recorder, DeskNeeds needs);
  // With tools of a test's own besides the program's, offered like them.
  DeskTools(Recorder* recorder, DeskNeeds needs, std::vector<std::unique_ptr<DeskTool>> more);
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

  // Every tool, in the order they start.
  QList<DeskTool*> all();
  // Starts every tool; once, when the program has launched.
  void start();
  // The program ends: each tool finishes what it owes by `deadline`. Only
  // after start().
  void finish(QDeadlineTimer deadline);
  // The keys the tools answer, by hot-key id.
  QHash<quint32, std::function<void()>> hotKeys();
  // The blocks the tools add to the settings sheet.
  SettingsRows settingsBlocks();
  // What the tools offer that the program cannot honour, a line each: a key id
  // two tools answer or that a recorder key holds, a tile or a block the bar or
  // the sheet would not show or whose name another takes. start() ends a debug
  // build on the first line.
  QStringList mismatches();

 private:
  // The tools besides the bar: the bar answers their tiles.
  QList<DeskTool*> others();
  UpdateTool& updateTool();

  Recorder* recorder_;
  DeskNeeds needs_;
  std::vector<std::unique_ptr<DeskTool>> more_;
  bool started_ = false;
  // Destroyed in reverse: the quick task before the bar whose dictation it
  // holds, the panel before its history.
  std::unique_ptr<Shot> shot_;
  std::unique_ptr<UpdateTool> update_;
  std::unique_ptr<Clip> clip_;
  std::unique_ptr<ClipPanel> clipPanel_;
  std::unique_ptr<Flow> flow_;
  std::unique_ptr<QuickTask> quickTask_;
};

}  // namespace nork
