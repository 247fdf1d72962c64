#pragma once

// Delayed work of the bar: run once on the main thread after a number of
// seconds, and not at all once its guard is gone. Tests hand in their own clock.

#include <QObject>
#include <functional>

namespace nork {

using FlowAfter = std::function<void(double seconds, QObject* guard, std::function<void()> work)>;

// A single-shot timer on the main event loop.
FlowAfter mainLoopAfter();

}  // namespace nork
