#pragma once

// Whether another copy of the program runs on the same data. The running copy
// holds an exclusive lock on one file in the data root, beside the audio folder,
// for as long as it lives; whichever runtime folder or session a second copy
// starts from, it finds the lock on the same file.

#include <QtCore/QString>

#include "core/result.h"

namespace nork {

// The lock file: "nork.lock" in the data root.
QString instanceLockPath();

// Takes this process's lock once; later calls only report that it is held. A
// failure names why: another process holds it, the data root is read-only, or
// it could not be taken or checked at all. The lock file opens only when it is
// a regular file, never waiting on a FIFO.
Done holdInstanceLock();

// The failure of holdInstanceLock when the data root cannot be written to.
QString readOnlyDataText(const QString& dataRoot);

// True unless this process holds the lock: a lock that another process holds,
// or that cannot be taken or checked, counts as another copy running.
bool otherInstanceRuns();

// Whether some process holds a lock on the file at `path`, looked at without
// taking one; false when the file is missing or cannot be read.
bool lockHeldAt(const QString& path);

// Waits up to `timeoutMs` until no process holds a lock on the file at `path`,
// keeping the file open meanwhile. True when it is free (or missing).
bool waitForLockRelease(const QString& path, int timeoutMs);

}  // namespace nork
