#pragma once

#include <QString>

namespace nork {

// The text as it can be drawn here: the full-width plus "＋" becomes "+"
// when no installed font has it, instead of an empty box.
QString drawable(const QString& text);

}  // namespace nork
