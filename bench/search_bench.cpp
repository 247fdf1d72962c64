// The global search over the generated library.
#include <benchmark/benchmark.h>

#include "library_fixture.h"
#include "model/model.h"

namespace {

void BM_Search(benchmark::State& state) {
  nork::bench::LibraryFixture library(int(state.range(0)));
  nork::Model m;
  m.reload();  // lists the meetings, as at launch
  qsizetype hits = 0;
  for (auto _ : state) {
    const QList<nork::Hit> found = m.search(nork::bench::rareWord());
    hits = found.size();
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = double(hits);
}

}  // namespace

BENCHMARK(BM_Search)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(20);
