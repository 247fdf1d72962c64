#pragma once

// Rounded shapes of the shared look: the smooth ("continuous") corner and the
// inner stroke every border uses.

#include <QColor>
#include <QPainterPath>
#include <QRectF>

class QPainter;

namespace nork {

// A rounded rectangle whose corners ease into the straight edges (curvature
// without a jump), as the look's every chip, card and badge has. The corner
// reaches about 1.53 × radius along each edge; the radius shrinks on a shape
// too small to hold it.
QPainterPath continuousRect(const QRectF& rect, double radius);

// A border drawn inside the shape's edge, so a clip to the same shape never
// cuts it: butt caps, miter joins, miter limit 10, no dash.
void innerStroke(QPainter& p, const QRectF& rect, double radius, const QColor& color, double width);

}  // namespace nork
