/*
 * Measures how much a loaded machine slows this process, so that time limits can be scaled to it.
 * One half burns a fixed amount of thread CPU time and compares it with wall time; the other reads
 * the kernel's per-thread scheduler counters. The stretch functions build on the first, the queue
 * wait and the quiet check on the second.
 */
#include "machine_pace.h"

#include <unistd.h>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

namespace nork::test {

namespace {

double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The main thread's time on a CPU and time waiting on a run queue, in ns.
bool schedTimes(qint64 pid, unsigned long long& ran, unsigned long long& waited) {
  // The main thread's id equals the process id, so the pid appears twice in the path.
  const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return false;
  const bool read = std::fscanf(file, "%llu %llu", &ran, &waited) == 2;
  std::fclose(file);
  return read;
}

}  // namespace

double machineStretch() {
  constexpr double kWork = 0.1;
  const auto began = std::chrono::steady_clock::now();
  const double cpu0 = threadCpuSeconds();
  volatile unsigned spin = 0;
  while (threadCpuSeconds() - cpu0 < kWork)
    for (int i = 0; i < 10000; ++i) spin = spin * 1664525u + 1013904223u;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  // If 0.1 s of CPU took 0.4 s of wall time, the result is 4; the floor of 1 keeps a bound from
  // shrinking.
  return std::max(1.0, wall / kWork);
}

qint64 stretchedMs(qint64 ms) {
  return qint64(double(ms) * machineStretch());
}

qint64 stretchedMsSince(qint64 before, qint64 ms) {
  return std::max(before, stretchedMs(ms));
}

qint64 runQueueWaitMs(qint64 pid) {
  unsigned long long ran = 0, waited = 0;
  return schedTimes(pid, ran, waited) ? qint64(waited / 1000000) : -1;
}

bool untilMainThreadQuiet(int quietMs, int withinMs) {
  QElapsedTimer all;
  all.start();
  while (all.elapsed() < withinMs) {
    unsigned long long ran0 = 0, waited0 = 0, ran1 = 0, waited1 = 0;
    if (!schedTimes(::getpid(), ran0, waited0)) return false;
    QElapsedTimer window;
    window.start();
    QTest::qWait(quietMs);
    if (!schedTimes(::getpid(), ran1, waited1)) return false;
    // Running or ready to run is busy, whether or not the machine gave it a CPU.
    const qint64 busyMs = qint64((ran1 - ran0 + waited1 - waited0) / 1000000);
    // With a 700 ms window, 34 busy ms pass (680 < 700) and 35 do not (700 < 700 fails). A busy
    // window is dropped and a new one measured from fresh counters.
    if (busyMs * 20 < window.elapsed()) return true;
  }
  return false;
}

}  // namespace nork::test
