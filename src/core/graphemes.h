#pragma once

// Lengths of names and titles count what a person sees as one character (a
// grapheme cluster), so an accented letter or an emoji counts once.

#include <QString>

namespace nork {

int graphemeCount(const QString& text);

// The first or last n user-perceived characters (the whole text when shorter).
QString leftGraphemes(const QString& text, int n);
QString rightGraphemes(const QString& text, int n);

}  // namespace nork
