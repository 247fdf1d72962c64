#include <benchmark/benchmark.h>

#include <map>
#include <memory>

#include "ai/auto_jobs.h"
#include "model/model.h"
#include "library_fixture.h"

namespace {

using nork::bench::LibraryFixture;

// Counts what the reload starts; an idle library should start only the
// shortening pass.
class CountedJobs : public nork::AutoJobs {
 public:
  void formFromMarks(const QString&) override { ++perMeeting; }
  void makeSections(const QString&) override { ++perMeeting; }
  void makeTitle(const QString&, bool) override { ++perMeeting; }
  void shape(const QString&) override { ++perMeeting; }
  void shortenTitle() override {}
  void makeSuggest(const QString&, std::function<void()> done) override {
    ++perMeeting;
    done();
  }
  int perMeeting = 0;
};

// One library per size for the whole run: laying one out takes far longer
// than the reloads measured on it.
LibraryFixture& libraryOf(int meetings) {
  static std::map<int, std::unique_ptr<LibraryFixture>> made;
  auto& slot = made[meetings];
  if (!slot) slot = std::make_unique<LibraryFixture>(meetings);
  slot->use();
  return *slot;
}

// The 10-second check on a library where nothing changed since the last pass.
void BM_Reload(benchmark::State& state) {
  libraryOf(int(state.range(0)));
  nork::Model m;
  CountedJobs jobs;
  m.autoJobs = &jobs;
  m.reload();  // the launch pass; it fills the kept answers
  jobs.perMeeting = 0;
  for (auto _ : state) m.reload();
  if (m.items().size() != state.range(0)) state.SkipWithError("the library is not complete");
  state.counters["jobs"] = jobs.perMeeting;
}
BENCHMARK(BM_Reload)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// The first pass after launch, with nothing kept from earlier passes.
void BM_ReloadFirst(benchmark::State& state) {
  libraryOf(int(state.range(0)));
  nork::Model m;
  CountedJobs jobs;
  m.autoJobs = &jobs;
  for (auto _ : state) {
    m.reloadChecks = nork::ReloadChecks();
    m.reload();
  }
}
BENCHMARK(BM_ReloadFirst)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
