#pragma once

// The updater as a desk tool: it checks for new versions from the launch on
// and offers its row to the settings sheet.

#include <functional>

#include "ui/kit/desk_tool.h"
#include "updater/updater.h"

namespace nork {

class UpdateTool : public DeskTool {
 public:
  // `quit` is the program's quit path, as the updater takes it.
  explicit UpdateTool(std::function<bool()> quit) : updater_(std::move(quit)) {}

  Updater& updater() { return updater_; }

  void start() override { updater_.start(); }
  void finish(QDeadlineTimer) override { updater_.finish(); }
  QList<SettingsBlock> settingsBlocks() override;

 private:
  Updater updater_;
};

}  // namespace nork
