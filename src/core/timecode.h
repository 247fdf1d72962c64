#pragma once

#include <QString>

namespace nork {

// Whole seconds as "m:ss", or "h:mm:ss" from one hour on; the fraction is cut off.
QString timecode(double seconds);

}  // namespace nork
