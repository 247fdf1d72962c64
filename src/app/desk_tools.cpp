#include "app/desk_tools.h"

#include "clipboard/clip.h"
#include "ui/bar/flow.h"
#include "ui/clipboard/clip_panel.h"
#include "ui/clipboard/clip_settings.h"
#include "ui/kit/toast.h"
#include "ui/screenshot/shot.h"
#include "updater/updater.h"

namespace nork {

void barToast(const QString& text, double seconds) {
  Flow::shared().flash(text, seconds);
}

void startDeskTools(const DeskNeeds& needs) {
  Flow& flow = Flow::shared();
  flow.start(needs.recorder, needs.openMain);
  flow.openSettings = needs.openSettings;
  Clip::shared().toast = barToast;
  Clip::shared().start();
  ClipPanel::shared().openSettings = showClipSettings;
  Shot::shared().start();
  Updater::shared().quit = needs.quit;
  Updater::shared().start();
}

QStringList emptyDeskHooks() {
  QStringList empty;
  const auto check = [&empty](bool set, const char* name) {
    if (!set) empty << QString::fromLatin1(name);
  };
  const Flow& flow = Flow::shared();
  check(bool(flow.openMain), "Flow.openMain");
  check(bool(flow.openSettings), "Flow.openSettings");
  check(bool(Clip::shared().toast), "Clip.toast");
  check(bool(ClipPanel::shared().openSettings), "ClipPanel.openSettings");
  check(bool(Shot::shared().captureScreens), "Shot.captureScreens");
  check(bool(Shot::shared().windowsOf), "Shot.windowsOf");
  check(bool(Updater::shared().quit), "Updater.quit");
  return empty;
}

}  // namespace nork
