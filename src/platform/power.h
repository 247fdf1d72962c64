#pragma once

// The computer's power management as a recording needs it, through logind on
// the system bus. Without a system bus both do nothing.

#include <QtCore/QString>
#include <functional>
#include <memory>

namespace nork {

// Keeps the computer from going to sleep when idle until the token is dropped.
std::shared_ptr<void> keepAwake(const QString& reason);

// Calls `woke` on the main thread each time the computer wakes from sleep, until
// the token is dropped.
std::shared_ptr<void> watchWake(std::function<void()> woke);

}  // namespace nork
