#include <benchmark/benchmark.h>

#include <QFile>
#include <map>
#include <memory>

#include <dirent.h>
#include <string.h>
#include <sys/stat.h>

#include "ai/auto_jobs.h"
#include "core/globals.h"
#include "library_fixture.h"
#include "model/model.h"

namespace {

using nork::bench::libraryOf;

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

// The floor under any reload: a bare listing of the transcript folder with a
// stat of each transcript, in plain C, on the same library and in the same run.
void BM_ListFloor(benchmark::State& state) {
  libraryOf(int(state.range(0)));
  const QByteArray folder = QFile::encodeName(nork::globals().folder);
  std::size_t listed = 0;
  for (auto _ : state) {
    listed = 0;
    DIR* d = opendir(folder.constData());
    if (!d) {
      state.SkipWithError("the transcript folder cannot be listed");
      break;
    }
    while (const dirent* e = readdir(d)) {
      const std::size_t n = strlen(e->d_name);
      if (n <= 4 || strcmp(e->d_name + n - 4, ".txt") != 0) continue;
      struct stat st;
      if (fstatat(dirfd(d), e->d_name, &st, 0) == 0) ++listed;
    }
    closedir(d);
    benchmark::DoNotOptimize(listed);
  }
  if (listed != std::size_t(state.range(0))) state.SkipWithError("the library is not complete");
}
BENCHMARK(BM_ListFloor)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace
