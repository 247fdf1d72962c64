#pragma once
#include <QtGlobal>

namespace nork::test {

// How many times longer than its own CPU time a thread of this process takes
// just now: about 1 on a free core, 4 where four busy threads share one. A
// bound on wall time that the program keeps on a free core is stretched by
// it, so a loaded machine lengthens the bound instead of failing it, while a
// wait that never ends still does. Takes about a tenth of a second of CPU.
double machineStretch();

// `ms` stretched as above, never shorter than `ms`.
qint64 stretchedMs(qint64 ms);

// For work timed from `before`, `ms` stretched when it began: that or `ms`
// stretched now, whichever is longer, as the load may rise while it runs.
qint64 stretchedMsSince(qint64 before, qint64 ms);

// How long the main thread of process `pid` has been ready to run while the
// machine gave it no CPU, in ms: time a loaded machine took from the program,
// not time the program took. Taken off a bound measured from the program's
// start, it leaves the program's own time; -1 when the kernel does not say.
qint64 runQueueWaitMs(qint64 pid);

// Runs the event loop until this process's main thread has spent `quietMs` of
// wall time almost all asleep (running or waiting for a CPU under a twentieth
// of it), so the work a launch posted is done before a test races the clock
// against it. False when that does not come within `withinMs`, or when the
// kernel does not say.
bool untilMainThreadQuiet(int quietMs = 700, int withinMs = 60000);

}  // namespace nork::test
