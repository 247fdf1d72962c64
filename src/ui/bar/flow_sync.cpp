// The bar in step with the two long recordings, every 0.5 s: their state on
// the tiles, and the bar off the screen while a meeting records (the
// recorder's live panel serves then) unless the bar is busy with something.

#include <cstdlib>

#include "flow/screen_rec.h"
#include "recorder/recorder.h"
#include "ui/bar/flow.h"

namespace nork {

void Flow::syncState() {
  // Set only on a change: each assignment makes the bar's view lay itself out anew.
  if (const bool rec = recorder && recorder->started().has_value(); bar.recOn() != rec) bar.recOn.set(rec);
  if (const bool video = scr && scr->on(); bar.scrOn() != video) bar.scrOn.set(video);
  if (!cfg.widget || !panel) return;
  if (bar.recOn() && bar.mode() == barScreen::main) {
    if (panel->isVisible()) {
      panel->hide();
      if (helpPanel) helpPanel->hide();
    }
  } else if (!panel->isVisible()) {
    place();
    panel->showFront();
    if (cfg.help != false && helpPanel) helpPanel->showFront();
  }
  // Only a real change of the content's size moves the bar: this runs twice a second.
  if (panel->isVisible() && barView_) {
    const QSize fitting = barFitting();
    const QSize frame = panel->size();
    if (std::abs(fitting.width() - frame.width()) > 0.5 || std::abs(fitting.height() - frame.height()) > 0.5)
      place();
  }
}

}  // namespace nork
