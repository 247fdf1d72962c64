// The bar in step with the two long recordings: their state on the tiles, and
// the bar off the screen while a meeting records (the recorder's live panel
// serves then) unless the bar is busy with something.

#include <QTimer>
#include <cstdlib>
#include <utility>

#include "core/published.h"
#include "flow/screen_rec.h"
#include "recorder/recorder.h"
#include "ui/bar/flow.h"

namespace nork {

void Flow::followState() {
  following_ = true;
  for (const QMetaObject::Connection& c : std::exchange(followed_, {})) disconnect(c);
  if (recorder) followed_ << observe(recorder.data(), {RecorderField::started}, this, [this] { syncSoon(); });
  followed_ << connect(&capture, &FlowCapture::changed, this, &Flow::syncSoon);
  // The bar's own changes: its mode decides whether it shows, and its content its size.
  followed_ << connect(&bar, &BarModel::changed, this, &Flow::syncSoon);
  syncState();
}

void Flow::syncSoon() {
  if (!following_ || syncDue_) return;
  syncDue_ = true;
  QTimer::singleShot(0, this, [this] {
    syncDue_ = false;
    if (following_) syncState();
  });
}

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
  // Only a real change of the content's size moves the bar: this runs on every change of the bar.
  if (panel->isVisible() && barView_) {
    const QSize fitting = barFitting();
    const QSize frame = panel->size();
    if (std::abs(fitting.width() - frame.width()) > 0.5 || std::abs(fitting.height() - frame.height()) > 0.5)
      place();
  }
}

}  // namespace nork
