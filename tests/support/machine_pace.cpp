#include "machine_pace.h"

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

}  // namespace

double machineStretch() {
  constexpr double kWork = 0.1;
  const auto began = std::chrono::steady_clock::now();
  const double cpu0 = threadCpuSeconds();
  volatile unsigned spin = 0;
  while (threadCpuSeconds() - cpu0 < kWork)
    for (int i = 0; i < 10000; ++i) spin = spin * 1664525u + 1013904223u;
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  return std::max(1.0, wall / kWork);
}

qint64 stretchedMs(qint64 ms) {
  return qint64(double(ms) * machineStretch());
}

qint64 stretchedMsSince(qint64 before, qint64 ms) {
  return std::max(before, stretchedMs(ms));
}

qint64 runQueueWaitMs(qint64 pid) {
  // Time on a CPU, time waiting on a run queue (both in ns), time slices.
  const std::string path = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/schedstat";
  std::FILE* file = std::fopen(path.c_str(), "re");
  if (!file) return -1;
  unsigned long long ran = 0, waited = 0;
  const bool read = std::fscanf(file, "%llu %llu", &ran, &waited) == 2;
  std::fclose(file);
  return read ? qint64(waited / 1000000) : -1;
}

}  // namespace nork::test
