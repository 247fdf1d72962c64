// The bar's side of the voice assistant: its toasts and the bar's mode.

#include "flow/voice_bridge.h"
#include "ui/bar/flow.h"

namespace nork {

void Flow::brevus(const QString& text) {
  if (!bv_)
    bv_ = new VoiceBridge(
        bar_, [this](const QString& t, double seconds) { flash(t, seconds); }, this);
  bv_->ask(text);
}

bool Flow::brevusStop() {
  return bv_ && bv_->stop();
}

bool Flow::brevusActive() const {
  return bv_ && bv_->active();
}

}  // namespace nork
