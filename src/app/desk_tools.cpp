/*
 * Makes the desk tools on demand and handles them as one list for starting, finishing, hot keys
 * and settings blocks. Each accessor builds its tool at the first call and returns the same one
 * afterwards, calling other accessors for what it depends on. Going through all() therefore makes
 * the whole list, but not the quick task, which is built only when asked for. start() checks the
 * offers before it starts anything, and finish() does nothing unless start() ran.
 */
#include "app/desk_tools.h"

#include <QSet>

#include "clipboard/clip.h"
#include "core/globals.h"
#include "core/log.h"
#include "hotkeys/fixed_hotkeys.h"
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
  // The connection removes itself after the first signal, so a later login does not run `then`
  // again.
  QObject::connect(&portable, &Portable::loginSettled, &portable, then, Qt::SingleShotConnection);
}

}  // namespace

DeskTools::DeskTools(Recorder* recorder, DeskNeeds needs) : DeskTools(recorder, std::move(needs), {}) {}

DeskTools::DeskTools(Recorder* recorder, DeskNeeds needs, std::vector<std::unique_ptr<DeskTool>> more)
    : recorder_(recorder), needs_(std::move(needs)), more_(std::move(more)) {}

// Defined here because deleting through unique_ptr needs the complete tool types, which the header
// only forward-declares.
DeskTools::~DeskTools() = default;

Flow& DeskTools::flow() {
  if (!flow_) {
    // Taken from others() rather than all(): all() calls flow(), which would recurse without end
    // while flow_ is still null.
    QList<BarTile> tiles;
    for (DeskTool* tool : others()) tiles << tool->barTiles();
    // The startTask closure looks up the quick task only when called, since quickTask() itself
    // needs the bar being built here.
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

// The first call also makes the bar, and with it the tools whose tiles the bar collects.
QuickTask& DeskTools::quickTask() {
  // The panel is made, with the web engine, at its first show.
  if (!quickTask_) quickTask_ = std::make_unique<QuickTask>(flow().taskDictation(), makeQuickTaskPanel);
  return *quickTask_;
}

// Looks at clip_ directly instead of calling clip(), so asking never creates the history.
Clip* DeskTools::runningClip() const {
  return clip_ && clip_->running() ? clip_.get() : nullptr;
}

// The pointers are borrowed and stay valid only as long as this object lives; the extra tools come
// last.
QList<DeskTool*> DeskTools::others() {
  QList<DeskTool*> tools{&clipPanel(), &shot(), &updateTool()};
  for (const std::unique_ptr<DeskTool>& tool : more_) tools << tool.get();
  return tools;
}

QList<DeskTool*> DeskTools::all() {
  return QList<DeskTool*>{&flow()} + others();
}

void DeskTools::start() {
  if (started_) return;
  // Set before any tool runs, so a nested call to start() returns at once.
  started_ = true;
  // A tool that does not fit is the program's own fault: a debug build stops
  // here rather than run with a dead key, tile or block.
  if (const QStringList faults = mismatches(); !faults.isEmpty()) {
#ifdef QT_DEBUG
    qFatal("desk tools do not fit: %s", qPrintable(faults.join(QStringLiteral("; "))));
#else
    // Without QT_DEBUG the faults are only logged, and every tool is still started below.
    for (const QString& fault : faults) qCWarning(lcApp) << "desk tools do not fit:" << fault;
#endif
  }
  for (DeskTool* tool : all()) tool->start();
}

void DeskTools::finish(QDeadlineTimer deadline) {
  if (!started_) return;
  // The deadline is one point in time shared by the tools, not a span for each: time the first
  // uses is gone for the next.
  for (DeskTool* tool : all()) tool->finish(deadline);
}

QHash<quint32, std::function<void()>> DeskTools::hotKeys() {
  QHash<quint32, std::function<void()>> keys;
  // insert() replaces an earlier entry, so when two tools offer one id, the later in all() answers
  // it.
  for (DeskTool* tool : all())
    for (const DeskKey& key : tool->hotKeys()) keys.insert(key.id, key.press);
  return keys;
}

QStringList DeskTools::mismatches() {
  QStringList faults;
  QSet<quint32> recorderKeys;
  for (const FixedHotKey& key : fixedHotKeys) recorderKeys.insert(key.id);
  QSet<quint32> keys;
  QSet<QString> tiles;
  QSet<QString> blocks;
  for (DeskTool* tool : all()) {
    for (const DeskKey& key : tool->hotKeys()) {
      // One key yields at most one fault, the first that applies: an id already offered that also
      // lacks an action is reported only as offered twice.
      if (recorderKeys.contains(key.id))
        faults << QStringLiteral("key id %1 shadows a recorder key").arg(key.id);
      else if (keys.contains(key.id))
        faults << QStringLiteral("key id %1 is offered twice").arg(key.id);
      else if (!key.press)
        faults << QStringLiteral("key id %1 has no action").arg(key.id);
      keys.insert(key.id);
    }
    for (const BarTile& tile : tool->barTiles()) {
      if (tile.id.isEmpty() || !tile.face || !tile.act)
        faults
            << QStringLiteral("tile \"%1\" is not shown: it needs an id, a face and an action").arg(tile.id);
      else if (tiles.contains(tile.id))
        faults << QStringLiteral("tile \"%1\" is offered twice").arg(tile.id);
      // Recorded even after a fault, so a later tile with the same id is reported too, although
      // the first one was rejected.
      tiles.insert(tile.id);
    }
    for (const SettingsBlock& block : tool->settingsBlocks()) {
      if (block.name.isEmpty() || block.heading.isEmpty() || !block.make)
        faults << QStringLiteral("block \"%1\" is not shown: it needs a name, a heading and a view")
                      .arg(block.name);
      else if (blocks.contains(block.name))
        faults << QStringLiteral("block \"%1\" is offered twice").arg(block.name);
      blocks.insert(block.name);
    }
  }
  return faults;
}

// Passes the blocks on in tool order and unfiltered, including those that mismatches() reports.
SettingsRows DeskTools::settingsBlocks() {
  SettingsRows blocks;
  for (DeskTool* tool : all()) blocks << tool->settingsBlocks();
  return blocks;
}

}  // namespace nork
