// The global search over the generated library: from the query to its hits,
// as the results page asks for them, and how long of that the window waits.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFuture>

#include "library_fixture.h"
#include "model/model.h"

namespace {

void BM_Search(benchmark::State& state) {
  nork::bench::libraryOf(int(state.range(0)));
  nork::Model m;
  m.reload();  // lists the meetings, as at launch
  qsizetype hits = 0;
  double uiSeconds = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    QFuture<QList<nork::Hit>> found = m.searchLater(nork::bench::rareWord());
    uiSeconds += clock.nsecsElapsed() / 1e9;  // the main thread is free again here
    const QList<nork::Hit> result = found.result();
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    hits = result.size();
    benchmark::DoNotOptimize(result);
  }
  state.counters["hits"] = double(hits);
  state.counters["ui_ms"] = benchmark::Counter(uiSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

}  // namespace

BENCHMARK(BM_Search)->Arg(2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);
