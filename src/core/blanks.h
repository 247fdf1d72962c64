#pragma once

#include <QString>

namespace nork {

// A blank is horizontal white space: a tab or a Unicode space separator.
// Line breaks are not blanks.
bool isBlank(QChar c);

// The text without blanks at either end; line breaks stay.
QString trimBlanks(const QString& text);

}  // namespace nork
