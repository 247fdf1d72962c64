#pragma once

// The colours of the shared look.

#include <QColor>

namespace nork {

// A colour of the 0xRRGGBB value, sRGB, fully opaque.
QColor colorHex(quint32 hex);
// The colour at the given opacity, 0…1.
QColor faded(QColor c, double alpha);

extern const QColor navy;
extern const QColor navy2;
extern const QColor page;
extern const QColor ink;
extern const QColor ink2;
extern const QColor muted;
extern const QColor alarm;
extern const QColor amber;
extern const QColor green;

}  // namespace nork
