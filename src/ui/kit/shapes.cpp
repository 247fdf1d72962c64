#include "ui/kit/shapes.h"

#include <QPainter>
#include <algorithm>

namespace nork {

namespace {

// Bézier points of one smooth corner, in units of the radius, measured from the
// corner point: first along the edge that ends there, then along the next one.
constexpr double reach = 1.52866483;

struct Corner {
  QPointF origin;
  QPointF along;  // unit vector from the corner back along the incoming edge
  QPointF down;   // unit vector from the corner along the outgoing edge
};

QPointF at(const Corner& c, double r, double a, double b) {
  return c.origin + c.along * (a * r) + c.down * (b * r);
}

void addCorner(QPainterPath& path, const Corner& c, double r) {
  path.lineTo(at(c, r, reach, 0));
  path.cubicTo(at(c, r, 1.08849323, 0), at(c, r, 0.86840689, 0), at(c, r, 0.66993427, 0.06549600));
  path.lineTo(at(c, r, 0.63149399, 0.07491100));
  path.cubicTo(at(c, r, 0.37282392, 0.16905899), at(c, r, 0.16905899, 0.37282392),
               at(c, r, 0.07491100, 0.63149399));
  path.lineTo(at(c, r, 0.06549600, 0.66993427));
  path.cubicTo(at(c, r, 0, 0.86840689), at(c, r, 0, 1.08849323), at(c, r, 0, reach));
}

}  // namespace

QPainterPath continuousRect(const QRectF& rect, double radius) {
  QPainterPath path;
  if (rect.isEmpty()) return path;
  const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2 / reach);
  if (r <= 0) {
    path.addRect(rect);
    return path;
  }
  path.moveTo(rect.left() + reach * r, rect.top());
  addCorner(path, {rect.topRight(), {-1, 0}, {0, 1}}, r);
  addCorner(path, {rect.bottomRight(), {0, -1}, {-1, 0}}, r);
  addCorner(path, {rect.bottomLeft(), {1, 0}, {0, -1}}, r);
  addCorner(path, {rect.topLeft(), {0, 1}, {1, 0}}, r);
  path.closeSubpath();
  return path;
}

void innerStroke(QPainter& p, const QRectF& rect, double radius, const QColor& color, double width) {
  if (width <= 0) return;
  const double half = width / 2;
  QPen pen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  pen.setMiterLimit(10);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawPath(continuousRect(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
  p.restore();
}

}  // namespace nork
