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
  if (recorder_)
    followed_ << observe(recorder_.data(), {RecorderField::started}, this, [this] { syncSoon(); });
  followed_ << connect(&capture_, &FlowCapture::changed, this, &Flow::syncSoon);
  // The bar's own changes: its mode decides whether it shows, and its content its size.
  followed_ << connect(&bar_, &BarModel::changed, this, &Flow::syncSoon);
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
  if (const bool rec = recorder_ && recorder_->started().has_value(); bar_.recOn() != rec)
    bar_.recOn.set(rec);
  if (const bool video = scr_ && scr_->on(); bar_.scrOn() != video) bar_.scrOn.set(video);
  if (!cfg_.widget || !panel_) return;
  if (bar_.recOn() && bar_.mode() == barScreen::main) {
    if (panel_->isVisible()) {
      panel_->hide();
      if (helpPanel_) helpPanel_->hide();
    }
  } else if (!panel_->isVisible()) {
    place();
    panel_->showFront();
    if (cfg_.help != false && helpPanel_) helpPanel_->showFront();
    raiseTip();
  }
  // Only a real change of the content's size moves the bar: this runs on every change of the bar.
  if (panel_->isVisible() && barView_) {
    const QSize fitting = barFitting();
    const QSize frame = panel_->size();
    if (std::abs(fitting.width() - frame.width()) > 0.5 || std::abs(fitting.height() - frame.height()) > 0.5)
      place();
  }
}

}  // namespace nork
