#pragma once

// SIGUSR1 turned into a call on the main thread. The signal's own handler only
// writes a byte into a pipe; the event loop reads it and calls on.

#include <functional>

namespace nork {

// Installs the watcher once; later calls replace the callback. The process
// then survives the signal.
void onUserSignal(std::function<void()> callback);

}  // namespace nork
