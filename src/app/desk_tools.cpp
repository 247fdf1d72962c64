#include "app/desk_tools.h"

#include "clipboard/clip.h"
#include "core/globals.h"
#include "platform/clipboard_source.h"
#include "portable/portable.h"
#include "quicktask/quick_task.h"
#include "ui/bar/flow.h"
#include "ui/clipboard/clip_panel.h"
#include "ui/quicktask/task_panel.h"
#include "ui/screenshot/shot.h"
#include "ui/updater/update_tool.h"

namespace nork {

namespace {

// The hub login asked at a start comes first; whatever waits for the person
// follows once it is answered.
void afterLogin(const std::function<void()>& then) {
  Portable& portable = Portable::shared();
  if (!portable.loginDue()) {
    then();
    return;
  }
  QObject::connect(&portable, &Portable::loginSettled, &portable, then, Qt::SingleShotConnection);
}

}  // namespace

DeskTools::DeskTools(Recorder* recorder, DeskNeeds needs) : recorder_(recorder), needs_(std::move(needs)) {}

DeskTools::~DeskTools() = default;

Flow& DeskTools::flow() {
  if (!flow_) {
    QList<BarTile> tiles;
    for (DeskTool* tool : others()) tiles << tool->barTiles();
    flow_ = std::make_unique<Flow>(
        mainLoopAfter(), recorder_,
        FlowNeeds{.openMain = needs_.openMain,
                  .openSettings = needs_.openSettings,
                  .filed = needs_.filed,
                  .startTask = [this](const QByteArray& wav) { quickTask().start(wav); },
                  .whenFree = afterLogin,
                  .tiles = std::move(tiles)});
  }
  return *flow_;
}

Clip& DeskTools::clip() {
  if (!clip_) clip_ = std::make_unique<Clip>(clipboardSource(), globals().clipDir);
  return *clip_;
}

ClipPanel& DeskTools::clipPanel() {
  if (!clipPanel_) clipPanel_ = std::make_unique<ClipPanel>(clip());
  return *clipPanel_;
}

Shot& DeskTools::shot() {
  if (!shot_) shot_ = std::make_unique<Shot>();
  return *shot_;
}

UpdateTool& DeskTools::updateTool() {
  if (!update_) update_ = std::make_unique<UpdateTool>(needs_.quit);
  return *update_;
}

Updater& DeskTools::updater() {
  return updateTool().updater();
}

QuickTask& DeskTools::quickTask() {
  // The panel is made, with the web engine, at its first show.
  if (!quickTask_) quickTask_ = std::make_unique<QuickTask>(flow().taskDictation(), makeQuickTaskPanel);
  return *quickTask_;
}

Clip* DeskTools::runningClip() const {
  return clip_ && clip_->running() ? clip_.get() : nullptr;
}

QList<DeskTool*> DeskTools::others() {
  return {&clipPanel(), &shot(), &updateTool()};
}

QList<DeskTool*> DeskTools::all() {
  return QList<DeskTool*>{&flow()} + others();
}

void DeskTools::start() {
  if (started_) return;
  started_ = true;
  for (DeskTool* tool : all()) tool->start();
}

void DeskTools::finish(QDeadlineTimer deadline) {
  if (!started_) return;
  for (DeskTool* tool : all()) tool->finish(deadline);
}

QHash<quint32, std::function<void()>> DeskTools::hotKeys() {
  QHash<quint32, std::function<void()>> keys;
  for (DeskTool* tool : all())
    for (const DeskKey& key : tool->hotKeys()) keys.insert(key.id, key.press);
  return keys;
}

SettingsRows DeskTools::settingsBlocks() {
  SettingsRows blocks;
  for (DeskTool* tool : all()) blocks << tool->settingsBlocks();
  return blocks;
}

}  // namespace nork
