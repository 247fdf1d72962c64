#pragma once

// Whether another copy of the program runs for this user. Every running copy
// holds a shared lock on one file in the user's runtime folder for as long as it
// lives; a copy asking sees the locks of the others, never its own.

#include <QtCore/QString>

namespace nork {

// The lock file: "$XDG_RUNTIME_DIR/nork.lock", or inside a private folder
// (mode 0700) of the temporary directory when that variable is unset or empty.
QString instanceLockPath();

// Takes this process's lock once; later calls only report whether it is held.
bool holdInstanceLock();

// True when another process holds the lock. Takes this process's own lock first,
// so two copies started together both see each other. False when the lock file
// cannot be used at all.
bool otherInstanceRuns();

}  // namespace nork
