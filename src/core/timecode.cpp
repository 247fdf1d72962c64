#include "core/timecode.h"

#include <algorithm>
#include <cmath>

namespace nork {

QString timecode(double seconds) {
  // Out-of-range values must never reach the integer conversion.
  if (!std::isfinite(seconds)) seconds = 0;
  const auto s = static_cast<long long>(std::clamp(seconds, -9.0e15, 9.0e15));
  if (s < 3600) return QString::asprintf("%lld:%02lld", s / 60, s % 60);
  return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

}  // namespace nork
