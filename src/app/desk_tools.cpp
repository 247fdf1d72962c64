#include "app/desk_tools.h"

#include "clipboard/clip.h"
#include "core/globals.h"
#include "platform/clipboard_source.h"
#include "quicktask/quick_task.h"
#include "ui/bar/flow.h"
#include "ui/clipboard/clip_panel.h"
#include "ui/clipboard/clip_settings.h"
#include "ui/kit/toast.h"
#include "ui/quicktask/task_panel.h"
#include "ui/screenshot/shot.h"
#include "updater/updater.h"

namespace nork {

DeskTools::DeskTools() = default;
DeskTools::~DeskTools() = default;

Flow& DeskTools::flow() {
  if (!flow_) {
    FlowLinks links;
    links.beginShot = [this](bool quick) { shot().begin(quick); };
    links.startTask = [this](const QByteArray& wav) { quickTask().start(wav); };
    flow_ = std::make_unique<Flow>(mainLoopAfter(), std::move(links));
  }
  return *flow_;
}

Clip& DeskTools::clip() {
  if (!clip_)
    clip_ = std::make_unique<Clip>(clipboardSource(), globals().home + QStringLiteral("/whisper/clipboard"));
  return *clip_;
}

ClipPanel& DeskTools::clipPanel() {
  if (!clipPanel_) {
    clipPanel_ = std::make_unique<ClipPanel>(clip());
    clipPanel_->openSettings = [this] { showClipSettings(clip()); };
  }
  return *clipPanel_;
}

Shot& DeskTools::shot() {
  if (!shot_) shot_ = std::make_unique<Shot>();
  return *shot_;
}

Updater& DeskTools::updater() {
  if (!updater_) updater_ = std::make_unique<Updater>();
  return *updater_;
}

QuickTask& DeskTools::quickTask() {
  if (!quickTask_) {
    quickTask_ = std::make_unique<QuickTask>();
    // The panel is made, with the web engine, at its first show.
    installQuickTaskPanel(*quickTask_);
  }
  return *quickTask_;
}

Clip* DeskTools::runningClip() const {
  return clip_ && clip_->running() ? clip_.get() : nullptr;
}

void DeskTools::start(const DeskNeeds& needs) {
  Flow& bar = flow();
  bar.start(needs.recorder, needs.openMain);
  bar.openSettings = needs.openSettings;
  bar.filed = needs.filed;
  clip().toast = barToast;
  clip().start();
  clipPanel();
  shot().start();
  updater().quit = needs.quit;
  updater().start();
}

QStringList DeskTools::emptyHooks() {
  QStringList empty;
  const auto check = [&empty](bool set, const char* name) {
    if (!set) empty << QString::fromLatin1(name);
  };
  check(bool(flow().openMain), "Flow.openMain");
  check(bool(flow().openSettings), "Flow.openSettings");
  check(bool(flow().filed), "Flow.filed");
  check(bool(flow().links.beginShot), "Flow.links.beginShot");
  check(bool(flow().links.startTask), "Flow.links.startTask");
  check(bool(clip().toast), "Clip.toast");
  check(bool(clipPanel().openSettings), "ClipPanel.openSettings");
  check(bool(shot().captureScreens), "Shot.captureScreens");
  check(bool(shot().windowsOf), "Shot.windowsOf");
  check(bool(updater().quit), "Updater.quit");
  check(quickTask().panel() || quickTask().hasPanelMaker(), "QuickTask.panelMaker");
  return empty;
}

DeskTools& deskTools() {
  static auto* const tools = new DeskTools;
  return *tools;
}

void barToast(const QString& text, double seconds) {
  deskTools().flow().flash(text, seconds);
}

}  // namespace nork
