/*
 * Places the floating bar and its companion frames by plain geometry, with y growing downwards. A
 * position is an edge plus a fraction of the free travel along it: snapBar derives that pair from
 * a dropped frame, and barFrame turns it back into a rectangle. tipFrame and nearFrame then work
 * from the bar's rectangle, on its inward side.
 */
#include "flow/bar_place.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace nork {

namespace {

// The outer max makes the top left corner win when the size does not fit: width 120 in 0..100 with
// margin 8 gives x = 8, overflowing on the right.
QPointF keptInside(QPointF p, const QSizeF& size, const QRectF& v, double margin) {
  return {std::max(v.left() + margin, std::min(p.x(), v.right() - size.width() - margin)),
          std::max(v.top() + margin, std::min(p.y(), v.bottom() - size.height() - margin))};
}

}  // namespace

// The bar overhangs its edge by 2. Height 200 in 0..1000 at 0.5 starts at 400; an unknown edge
// counts as left.
QRectF barFrame(const QRectF& v, const QSizeF& size, const QString& edge, double at) {
  const double w = size.width(), h = size.height();
  const double along = v.left() + (v.width() - w) * at;  // top and bottom edges
  const double down = v.top() + (v.height() - h) * at;   // side edges
  if (edge == QLatin1String("right")) return {v.right() - w + 2, down, w, h};
  if (edge == QLatin1String("top")) return {along, v.top() - 2, w, h};
  if (edge == QLatin1String("bottom")) return {along, v.bottom() - h + 2, w, h};
  return {v.left() - 2, down, w, h};
}

BarSnap snapBar(const QRectF& v, const QRectF& f) {
  const QPointF c = f.center();
  const std::array<std::pair<const char*, double>, 4> distances{{{"left", c.x() - v.left()},
                                                                 {"right", v.right() - c.x()},
                                                                 {"bottom", v.bottom() - c.y()},
                                                                 {"top", c.y() - v.top()}}};
  // On a tie the first entry wins, so a centred bar in a square area goes left.
  const auto nearest = std::min_element(distances.cbegin(), distances.cend(),
                                        [](const auto& a, const auto& b) { return a.second < b.second; });
  BarSnap snap{QLatin1String(nearest->first), 0};
  double at;
  if (snap.edge == QLatin1String("left") || snap.edge == QLatin1String("right"))
    at = 1 - (v.bottom() - f.bottom()) / std::max(v.height() - f.height(), 1.0);
  else
    at = (f.left() - v.left()) / std::max(v.width() - f.width(), 1.0);
  // Clamp would let NaN through, hence the separate test; a bar dragged past a corner ends at 0 or
  // 1.
  snap.at = std::isnan(at) ? 0 : std::clamp(at, 0.0, 1.0);
  return snap;
}

QRectF tipFrame(const QRectF& f, const QSizeF& size, const QString& edge,
                const std::optional<QRectF>& visible) {
  const double w = size.width(), h = size.height();
  QPointF p;
  if (edge == QLatin1String("right"))
    p = {f.left() - w - 8, f.center().y() - h / 2};
  else if (edge == QLatin1String("top"))
    p = {f.center().x() - w / 2, f.bottom() + 8};
  else if (edge == QLatin1String("bottom"))
    p = {f.center().x() - w / 2, f.top() - h - 8};
  else
    p = {f.right() + 8, f.center().y() - h / 2};
  if (visible) p = keptInside(p, size, *visible, 8);
  return {p, size};
}

// Lines up with the bar's start, where tipFrame centres on it.
QRectF nearFrame(const QRectF& f, const QSizeF& size, const QString& edge, const QRectF& visible) {
  const double w = size.width(), h = size.height();
  QPointF p;
  if (edge == QLatin1String("right"))
    p = {f.left() - w - 10, f.top()};
  else if (edge == QLatin1String("top"))
    p = {f.left(), f.bottom() + 10};
  else if (edge == QLatin1String("bottom"))
    p = {f.left(), f.top() - h - 10};
  else
    p = {f.right() + 10, f.top()};
  return {keptInside(p, size, visible, 10), size};
}

}  // namespace nork
