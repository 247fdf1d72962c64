// The bar's side of the voice assistant: its toasts and the bar's mode.

#include "flow/voice_bridge.h"
#include "ui/bar/flow.h"

namespace nork {

void Flow::brevus(const QString& text) {
  if (!bv)
    bv = new VoiceBridge(
        bar, [this](const QString& t, double seconds) { flash(t, seconds); }, this);
  bv->ask(text);
}

bool Flow::brevusStop() {
  return bv && bv->stop();
}

bool Flow::brevusActive() const {
  return bv && bv->active();
}

}  // namespace nork
