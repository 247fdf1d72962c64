// The meeting page of a large library opened, and the placement header's
// redraw on a change of the model, which reads the meeting's items and
// suggestions again each time.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "library_fixture.h"
#include "model/model.h"
#include "ui/header/place_row.h"
#include "ui/meeting/detail.h"

namespace {

// A meeting in the middle of the list, as one picked from the sidebar.
QString middleMeeting(const nork::Model& m) {
  return m.items().value(m.items().size() / 2);
}

// The page built, given the meeting, laid out and painted.
void BM_OpenMeetingPage(benchmark::State& state) {
  nork::bench::libraryOf(int(state.range(0)));
  nork::Model m;
  m.reload();
  const QString t = middleMeeting(m);
  for (auto _ : state) {
    nork::Detail page(m);
    page.setTranscript(t);
    page.resize(1100, 900);
    page.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(page.grab());
  }
}
BENCHMARK(BM_OpenMeetingPage)->Arg(2000)->Unit(benchmark::kMillisecond);

// One tick of the model with the header on screen: the files are read again;
// nothing changed, so no chip is built again.
void BM_PlaceRowTick(benchmark::State& state) {
  nork::bench::libraryOf(int(state.range(0)));
  nork::Model m;
  m.reload();
  nork::PlaceRow header(m, middleMeeting(m), false);
  header.resize(900, 200);
  header.show();
  QApplication::processEvents();
  const int builds = header.builds();
  for (auto _ : state) m.tick.set(m.tick() + 1);
  state.counters["rebuilds"] = header.builds() - builds;
}
BENCHMARK(BM_PlaceRowTick)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
