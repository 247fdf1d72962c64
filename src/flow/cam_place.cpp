#include "flow/cam_place.h"

#include <algorithm>

namespace nork {

namespace {

constexpr double spare = camSide + 2 * camMargin;

// Where along a span the bubble's near edge lies; a span too short to move in
// keeps the bubble at its start.
double fraction(double from, double span) {
  if (span <= 0) return 0;
  return std::clamp(from / span, 0.0, 1.0);
}

}  // namespace

QRectF camFrame(const QRectF& visible, double camX, double camY) {
  const double x = visible.left() + camMargin + camX * (visible.width() - spare);
  const double y = visible.top() + camMargin + camY * (visible.height() - spare);
  return QRectF(x, y, camSide, camSide);
}

CamSpot camSpot(const QRectF& visible, const QPointF& topLeft) {
  return CamSpot{fraction(topLeft.x() - visible.left() - camMargin, visible.width() - spare),
                 fraction(topLeft.y() - visible.top() - camMargin, visible.height() - spare)};
}

}  // namespace nork
