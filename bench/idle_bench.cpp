// The idle program: what the real program costs while it only waits, in each
// state a user can leave it in for hours, on its own X server, session bus and
// sound server. CPU of the whole process over a stretch of nothing happening.
#include <benchmark/benchmark.h>

#include <QThread>

#include <cstdio>

#include "program_desk.h"

namespace {

using nork::bench::DeskSetup;
using nork::bench::ProgramDesk;

constexpr double goalPct = 0.3;

// How long each state is watched; NORK_BENCH_IDLE_SECONDS changes it.
int idleSeconds() {
  return nork::bench::secondsFrom("NORK_BENCH_IDLE_SECONDS", 20);
}

enum State { allOn, tourCard, keysPanel, loginPrompt, afterRecording, afterScreenVideo };

struct StateRun {
  const char* name;
  bool signedIn = true;
  bool tourSeen = true;
  bool keysPanel = false;
  DeskSetup setup() const {
    DeskSetup out;
    out.signedIn = signedIn;
    out.tourSeen = tourSeen;
    out.keysPanel = keysPanel;
    return out;
  }
};

const StateRun states[] = {
    {"signed_in_all_on"},    {"tour_card", true, false}, {"keys_panel", true, true, true},
    {"login_prompt", false}, {"after_recording"},        {"after_screen_video"},
};

void BM_IdleProgram(benchmark::State& state) {
  const StateRun& run = states[state.range(0)];
  state.SetLabel(run.name);
  ProgramDesk desk;
  if (!desk.start(run.setup())) return state.SkipWithError(desk.failure().toStdString().c_str());
  // Start-up work (the speech model's check, the first layout) settles first.
  QThread::sleep(10);
  if (state.range(0) == afterRecording) {
    desk.recordKey();
    if (!desk.waitForRecording(60000)) return state.SkipWithError("the recording did not start");
    QThread::sleep(10);
    if (!desk.stopRecording()) return state.SkipWithError("the recording did not stop");
    // The recording's import settles meanwhile.
    QThread::sleep(20);
  } else if (state.range(0) == afterScreenVideo) {
    if (!desk.startScreenVideo()) return state.SkipWithError(desk.failure().toStdString().c_str());
    QThread::sleep(10);
    if (!desk.stopScreenVideo()) return state.SkipWithError(desk.failure().toStdString().c_str());
    QThread::sleep(20);
  }
  double cpu = 0;
  double load = 0;
  for (auto _ : state) {
    cpu = desk.idleCpu(idleSeconds());
    load = nork::bench::loadAverage();
    state.SetIterationTime(cpu);
  }
  const double pct = 100.0 * cpu / idleSeconds();
  state.counters["core_pct"] = pct;
  state.counters["load"] = load;
  std::printf("BM_IdleProgram %-20s %.2f %% of a core over %d s (goal <= %.1f %%) %s, load average %.1f\n",
              run.name, pct, idleSeconds(), goalPct, pct <= goalPct ? "ok" : "ABOVE", load);
  std::fflush(stdout);
}
BENCHMARK(BM_IdleProgram)
    ->ArgName("state")
    ->DenseRange(allOn, afterScreenVideo)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
