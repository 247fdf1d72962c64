#include "app/panel_placement.h"

#include <algorithm>
#include <cmath>

#include "core/constants.h"

namespace nork {

namespace {

// Right and bottom edges as the distance-based edges, not QRect's inclusive ones.
int maxX(const QRect& r) {
  return r.x() + r.width();
}

}  // namespace

int dockWidth(double stored, const QRect& visible) {
  int width = (!std::isfinite(stored) || stored == 0) ? dockDefaultWidth
                                                      : int(std::lround(std::clamp(stored, -1e6, 1e6)));
  width = std::max(width, panelMinWidth);
  return std::min(width, visible.width() / 2);
}

QRect defaultPanelFrame(const QString& mode, const QRect& visible, double storedDockWidth) {
  if (mode == QLatin1String("dock")) {
    const int width = dockWidth(storedDockWidth, visible);
    return {maxX(visible) - width, visible.y(), width, visible.height()};
  }
  // Measured from the top right corner of the visible area.
  if (mode == QLatin1String("compact")) return {maxX(visible) - 376, visible.y() + 10, 360, 470};
  return {maxX(visible) - 436, visible.y() + 20, 420, 740};
}

QRect panelFrame(const QString& mode, const QRect& visible, double storedDockWidth,
                 const std::optional<QRect>& stored) {
  if (mode != QLatin1String("dock") && stored && stored->width() >= panelMinWidth &&
      stored->intersects(visible))
    return *stored;
  return defaultPanelFrame(mode, visible, storedDockWidth);
}

QRect widenedFrame(const QRect& frame, bool widen, const std::optional<QRect>& visible, int added) {
  int width = widen ? frame.width() + int(chatWidth) : frame.width() - added;
  // The field and the send button of the panel sit at the right edge.
  if (widen && visible) width = std::max(frame.width(), std::min(width, visible->width()));
  int x = frame.x();
  if (visible && widen) {
    x = std::min(x, maxX(*visible) - width);
    x = std::max(x, visible->x());
  }
  return {x, frame.y(), width, frame.height()};
}

}  // namespace nork
