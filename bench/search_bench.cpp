// The global search over the generated library: from the query to its hits,
// as the results page asks for them, and how long of that the window waits;
// beside it grep over the same files.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFuture>

#include "child_run.h"
#include "core/globals.h"
#include "library_fixture.h"
#include "model/model.h"

namespace {

using nork::bench::Child;
using nork::bench::ownCpuSeconds;

void BM_Search(benchmark::State& state) {
  nork::bench::libraryOf(int(state.range(0)));
  nork::Model m;
  m.reload();  // lists the meetings, as at launch
  qsizetype hits = 0;
  double uiSeconds = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    const double cpuBefore = ownCpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QFuture<QList<nork::Hit>> found = m.searchLater(nork::bench::rareWord());
    uiSeconds += clock.nsecsElapsed() / 1e9;  // the main thread is free again here
    const QList<nork::Hit> result = found.result();
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    cpuSeconds += ownCpuSeconds() - cpuBefore;
    hits = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["hits"] = double(hits);
  state.counters["ui_ms"] = benchmark::Counter(uiSeconds * 1e3, benchmark::Counter::kAvgIterations);
  state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_Search)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The floor the search is held against: grep, case-blind in the same UTF-8
// locale, listing the files of the whole data folder that hold the word.
void BM_GrepFloor(benchmark::State& state) {
  nork::bench::libraryOf(int(state.range(0)));
  const QStringList argv{"grep", "-rFil", nork::bench::rareWord(), nork::globals().dataRoot};
  qsizetype files = 0;
  double cpuSeconds = 0;
  for (auto _ : state) {
    Child grep;
    if (!grep.start(argv, {"LC_ALL=C.UTF-8"}) || !grep.wait() || grep.exitCode() != 0) {
      state.SkipWithError("grep did not run");
      break;
    }
    state.SetIterationTime(grep.wallSeconds());
    cpuSeconds += grep.cpuSeconds();
    files = grep.output().count('\n');
  }
  state.counters["files"] = double(files);
  state.counters["cpu_ms"] = benchmark::Counter(cpuSeconds * 1e3, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GrepFloor)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

}  // namespace
