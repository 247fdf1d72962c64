#pragma once

// The colours of the shared look.

#include <QColor>
#include <QString>

namespace nork {

// A colour of the 0xRRGGBB value, sRGB, fully opaque.
QColor colorHex(quint32 hex);
// The colour at the given opacity, 0…1.
QColor faded(QColor c, double alpha);
// The colour as a style sheet writes it: "#rrggbb", or "rgba(r, g, b, a)" with
// the opacity 0…1 when it is not opaque.
QString cssColor(const QColor& c);

extern const QColor navy;
extern const QColor navy2;
extern const QColor page;
extern const QColor ink;
extern const QColor ink2;
extern const QColor muted;
extern const QColor alarm;
extern const QColor amber;
extern const QColor green;
// Shared by several views besides the colours above: the orange of important
// items, notes and the "Виїзд" kind, and the dark brown of text beside it.
extern const QColor orange;
extern const QColor brown;

}  // namespace nork
