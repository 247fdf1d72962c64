#pragma once

// Where the camera bubble sits, as rectangle maths in screen coordinates (y
// grows downwards). Its place is kept as two fractions of the usable span of
// the visible area, the area less a 24-point margin on every side and the
// bubble's own side: camX 0 is the left end, camY 0 the top end.

#include <QPointF>
#include <QRectF>

namespace nork {

constexpr double camSide = 180;
constexpr double camMargin = 24;

// The bubble's frame for a kept place.
QRectF camFrame(const QRectF& visible, double camX, double camY);

struct CamSpot {
  double x = 1;
  double y = 1;
};

// The kept place of a bubble whose top-left corner is at `topLeft`, each
// fraction limited to 0..1, so a bubble dragged past a margin keeps the edge.
CamSpot camSpot(const QRectF& visible, const QPointF& topLeft);

}  // namespace nork
