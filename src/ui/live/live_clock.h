#pragma once

// The moment the live views read the recording's time at; tests pin it.

#include <QDateTime>
#include <functional>

namespace nork {

using LiveClock = std::function<QDateTime()>;

inline LiveClock systemClock() {
  return [] { return QDateTime::currentDateTime(); };
}

}  // namespace nork
