/*
 * Runs work through a Qt timer, its delay rounded to whole milliseconds and never below zero.
 */
#include "flow/flow_after.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

namespace nork {

FlowAfter mainLoopAfter() {
  return [](double seconds, QObject* guard, std::function<void()> work) {
    QTimer::singleShot(std::max(0, int(std::lround(seconds * 1000))), guard, std::move(work));
  };
}

}  // namespace nork
