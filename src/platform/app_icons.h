#pragma once

// An application's icon for a window's class, which any program sets to any
// text: the class is only ever compared with the desktop entries' names, and
// the entry's icon comes from the icon theme by name or from a regular file,
// all through the bounded reader and decoded from memory.

#include <QImage>
#include <QString>

#include "core/name_text.h"

namespace nork {

// The icon of the program whose window class is `bundle`, at most `side` on a
// side; null when there is none. `theme` is the icon theme to look in first
// (QIcon::themeName(), taken on the main thread); "hicolor" comes last.
// Reads files: call it off the main thread.
QImage appIconImage(const QString& bundle, const QString& theme, int side);

}  // namespace nork
