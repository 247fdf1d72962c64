#include <benchmark/benchmark.h>

#include "library_fixture.h"
#include "model/model.h"
#include "ui/window/sidebar.h"

namespace {

// The sidebar built on the library, then the refresh that follows a periodic
// check in which nothing changed: it should tell the list view nothing.
void BM_Sidebar(benchmark::State& state) {
  nork::bench::libraryOf(int(state.range(0)));
  nork::Model m;
  m.reload();
  for (auto _ : state) {
    nork::Sidebar side(m, [](bool) {});
    side.refresh();
    benchmark::DoNotOptimize(side.list()->rowsModel()->rowCount());
  }
  nork::Sidebar side(m, [](bool) {});
  state.counters["rows"] = side.list()->rowsModel()->rowCount();
}
BENCHMARK(BM_Sidebar)->Arg(2000)->Unit(benchmark::kMillisecond);

// The refresh alone, on a sidebar already built.
void BM_SidebarRefresh(benchmark::State& state) {
  nork::bench::libraryOf(int(state.range(0)));
  nork::Model m;
  m.reload();
  nork::Sidebar side(m, [](bool) {});
  for (auto _ : state) side.refresh();
}
BENCHMARK(BM_SidebarRefresh)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
