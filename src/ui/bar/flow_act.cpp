// The bar's tiles, the help panel's fold and the quick-task page reach the
// controller through one entry, by the tile's id.

#include <QHash>
#include <QPointer>

#include "flow/dict_modes.h"
#include "flow/screen_rec.h"
#include "flow/trigger_machine.h"
#include "recorder/recorder.h"
#include "screenshot/shot_log.h"
#include "ui/bar/bar_tiles.h"
#include "ui/bar/flow.h"

namespace nork {

namespace {

constexpr double pickLife = 10;     // s the recording choices stay without a choice
constexpr double foldFirst = 0.35;  // s for the bar to fold before the screenshot tool looks

}  // namespace

QList<BarTile> Flow::barTiles() {
  const QPointer<Flow> self(this);
  return flowTiles([self](const QString& id) {
    if (self) self->act(id);
  });
}

QList<BarTile> Flow::tiles() {
  return barTiles() + needs_.tiles;
}

void Flow::act(const QString& id) {
  shotLog(QStringLiteral("act ") + id);
  using Action = std::function<void(Flow&, const QString& id)>;
  // A tile starts a capture even while an earlier one is still processed: only
  // a running capture counts.
  const auto toggleCapture = [](Flow& f, const std::function<void()>& idle) {
    if (f.capture_.on()) {
      if (f.dictation_) f.dictation_->finish();
    } else if (idle) {
      idle();
    }
  };
  static const QHash<QString, Action> actions{
      {QStringLiteral("mic"),
       [toggleCapture](Flow& f, const QString&) {
         toggleCapture(f, [&f] {
           if (f.dictation_) f.dictation_->begin(true);
         });
       }},
      {QStringLiteral("task"),
       [toggleCapture](Flow& f, const QString&) {
         toggleCapture(f, [&f] {
           f.capture_.choose(dictMode::task, false);
           if (f.dictation_) f.dictation_->begin(true);
         });
       }},
      {QStringLiteral("listen"), [toggleCapture](Flow& f, const QString&) { toggleCapture(f, {}); }},
      {QStringLiteral("rec"),
       [](Flow& f, const QString&) {
         if (f.recorder_) f.recorder_->toggle();
       }},
      {QStringLiteral("screen"),
       [](Flow& f, const QString&) {
         if (f.scr_ && f.scr_->on()) {
           f.stopScreen();
           return;
         }
         f.bar_.mode.set(barScreen::pick);
         f.after_(pickLife, &f, [&f] {
           if (f.bar_.mode() == barScreen::pick) f.bar_.mode.set(barScreen::main);
         });
       }},
      {QStringLiteral("back"), [](Flow& f, const QString&) { f.bar_.mode.set(barScreen::main); }},
      {QStringLiteral("pk_screen"),
       [](Flow& f, const QString& id) {
         f.bar_.mode.set(barScreen::main);
         f.startScreen(std::nullopt, id == QLatin1String("pk_cam"), QString());
       }},
      {QStringLiteral("pk_window"),
       [](Flow& f, const QString& id) {
         f.bar_.mode.set(barScreen::main);
         f.pickWindow(id == QLatin1String("pk_wcam"));
       }},
      {QStringLiteral("call"),
       [](Flow& f, const QString&) {
         f.offer_.recordFor(true);
         f.callKey(false);
         const FlowCallSeams& s = f.callSeams_;
         if (!s.hasRecorder() || s.started()) return;
         s.startWithSystemAudio();
       }},
      {QStringLiteral("help"),
       [](Flow& f, const QString&) {
         f.cfg_.help = !f.cfg_.help.value_or(true);
         saveFlowCfg(f.cfg_);
         f.showHelp();
       }},
      {QStringLiteral("open"), [](Flow& f, const QString&) { f.needs_.openMain(); }},
  };
  static const QHash<QString, QString> sameAs{
      {QStringLiteral("pk_cam"), QStringLiteral("pk_screen")},
      {QStringLiteral("pk_wcam"), QStringLiteral("pk_window")},
  };
  const auto found = actions.constFind(sameAs.value(id, id));
  if (found != actions.constEnd()) {
    (*found)(*this, id);
    return;
  }
  // Another tool's tile: the bar folds first, so the tool does not find it open.
  for (const BarTile& tile : needs_.tiles) {
    if (tile.id != id || !tile.act) continue;
    bar_.open.set(false);
    after_(foldFirst, this, [act = tile.act] { act(); });
    return;
  }
}

}  // namespace nork
