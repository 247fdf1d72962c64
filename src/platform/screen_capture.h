#pragma once

// What the screenshot tool needs of the desktop: a frozen picture of each
// screen, the other programs' windows for click-to-pick, and the window that
// was in front so the focus can go back to it.

#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QtGlobal>
#include <optional>

class QScreen;

namespace nork {

// The whole screen at its pixel size (points × device pixel ratio); none when
// it could not be read.
std::optional<QImage> grabScreen(QScreen* screen);

// The top-level windows of other processes, front-most first, in `screen`'s
// points from its top-left corner; windows on other screens keep coordinates
// outside it. Only windows wider and taller than 40 points. Empty off X11.
QList<QRectF> windowsOn(QScreen* screen);

// The window the desktop reports as active, as an opaque id; none off X11 or
// when there is none.
std::optional<quint64> frontWindow();
// Asks the window manager to activate that window again.
void activateWindow(quint64 window);

// The folder of the live check's pictures: the user's own (mode 0700, never a
// link) under the runtime folder, else under the temporary one; "" when it
// cannot be had safely.
QString liveShotFolder();

}  // namespace nork
