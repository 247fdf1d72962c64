#pragma once

// Where the floating bar and the panels beside it go, as plain rectangle maths
// in screen coordinates (y grows downwards). The visible area is the screen
// without panels and docks; `at` runs along the edge: on the side edges 0 is the
// top end and 1 the bottom end, on the top and bottom edges 0 is the left end.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <optional>

namespace nork {

// The bar of `size` at `edge` ("left", "right", "top", "bottom"; anything else
// counts as "left"), reaching 2 past the visible area on its own edge.
QRectF barFrame(const QRectF& visible, const QSizeF& size, const QString& edge, double at);

struct BarSnap {
  QString edge;
  double at = 0;
};

// After a drag: the edge nearest to the bar's centre (a centre outside the area
// gives a negative distance, which still wins) and the position along it,
// limited to 0..1.
BarSnap snapBar(const QRectF& visible, const QRectF& bar);

// The toast beside the bar, 8 away from it and kept 8 inside the visible area
// when one is known.
QRectF tipFrame(const QRectF& bar, const QSizeF& size, const QString& edge,
                const std::optional<QRectF>& visible);

// The help panel, the AI card or the tour beside the bar: its top lined up
// with the bar's on the side edges, its left side on the top and bottom edges;
// 10 away and kept 10 inside the visible area.
QRectF nearFrame(const QRectF& bar, const QSizeF& size, const QString& edge, const QRectF& visible);

}  // namespace nork
