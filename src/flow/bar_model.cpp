/*
 * Opens the bar at once on enter; after a leave, a one-second timer closes it unless a newer hover
 * call has outdated that timer.
 */
#include "flow/bar_model.h"

namespace nork {

BarModel::BarModel(FlowAfter after, QObject* parent) : QObject(parent), after_(std::move(after)) {}

void BarModel::announce(BarField field) {
  Q_EMIT changed(field);
}

bool BarModel::vertical() const {
  return edge() == QLatin1String("left") || edge() == QLatin1String("right");
}

void BarModel::hover(bool on) {
  const int g = ++hoverGen_;
  if (on) {
    open.set(true);
    return;
  }
  after_(1.0, this, [this, g] {
    // Any enter or leave since then owns the bar now.
    if (hoverGen_ != g) return;
    if (!hl().isEmpty()) return;
    // Counts as a fresh leave, so picking is rechecked every second until it ends.
    if (mode() == barScreen::pick)
      hover(false);
    else
      open.set(false);
  });
}

}  // namespace nork
