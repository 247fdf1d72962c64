// The two long lists of the views besides the meeting list: a meeting's tasks
// block and the search results, from their data to a painted view, and the
// cost of one saved change to the tasks.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFuture>
#include <QPromise>
#include <QTemporaryDir>

#include "core/globals.h"
#include "model/model.h"
#include "ui/meeting/tasks_view.h"
#include "ui/window/search_view.h"

namespace {

// A meeting in a temporary home with `count` tasks among six people.
struct Meeting {
  explicit Meeting(int count) {
    nork::StartInput in;
    in.env = {{"NORK_HOME", dir.path()}, {"NORK_WORKSPACE", "stev"}};
    in.realHome = dir.path();
    nork::installGlobals(nork::computeGlobals(in));
    QDir().mkpath(nork::globals().folder);
    t = nork::globals().folder + "/2025-03-07 09-00 — Довга нарада.txt";
    QFile file(t);
    if (file.open(QIODevice::WriteOnly)) file.write("[00:01] Олена: почнемо\n");
    m = std::make_unique<nork::Model>();
    m->items.set({t});
    const QStringList people{"Олена", "Петро", "Марія — головна", "Андрій", "", "Ігор"};
    for (int i = 0; i < count; ++i) {
      nork::MeetItem item(i % 7 ? QStringLiteral("task") : QStringLiteral("important"), true,
                          QStringLiteral("Підготувати кошторис на ремонт офісу, частина %1").arg(i),
                          QStringLiteral("Зібрати пропозиції трьох постачальників і порівняти ціни"),
                          people[i % people.size()], QStringLiteral("12.03.2025"), QStringLiteral("auto"));
      item.t = 60 * i;
      items << item;
    }
    m->saveItems(t, items);
  }
  QTemporaryDir dir;
  QString t;
  std::unique_ptr<nork::Model> m;
  QList<nork::MeetItem> items;
};

// The tasks tab of a meeting opened: the view built, laid out and painted.
void BM_TasksView(benchmark::State& state) {
  Meeting meeting(int(state.range(0)));
  for (auto _ : state) {
    nork::TasksView view(*meeting.m, meeting.t);
    view.resize(760, 640);
    view.show();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
  }
}
BENCHMARK(BM_TasksView)->Arg(40)->Arg(400)->Unit(benchmark::kMillisecond);

// One task's title saved while the tab is open: the view catches up and paints.
void BM_TasksViewEdit(benchmark::State& state) {
  Meeting meeting(int(state.range(0)));
  nork::TasksView view(*meeting.m, meeting.t);
  view.resize(760, 640);
  view.show();
  QApplication::processEvents();
  int n = 0;
  for (auto _ : state) {
    meeting.items[0].title = QStringLiteral("Нова назва %1").arg(++n);
    meeting.m->saveItems(meeting.t, meeting.items);
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
  }
}
BENCHMARK(BM_TasksViewEdit)->Arg(400)->Unit(benchmark::kMillisecond);

// Search results: from the hits in hand to the painted page; the wait for
// the typing to stop is not counted.
void BM_SearchResults(benchmark::State& state) {
  Meeting meeting(0);
  QList<nork::Hit> hits;
  for (int i = 0; i < state.range(0); ++i)
    hits << nork::Hit(
        meeting.t + QString::number(i / 8), QStringLiteral("Транскрибація"),
        QStringLiteral("Оля: бюджет на квартал і строки постачання обладнання, рядок %1").arg(i),
        nork::MeetingTab::transcript);
  for (auto _ : state) {
    meeting.m->query.set(QStringLiteral("бюджет"));
    nork::SearchView view(*meeting.m);
    view.resize(900, 700);
    view.show();
    QElapsedTimer clock;
    view.setRunner([&](const QString&) {
      clock.start();
      return QtFuture::makeReadyFuture(hits);
    });
    while (!view.ready()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
    state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    meeting.m->query.set(QString());
  }
}
BENCHMARK(BM_SearchResults)->Arg(400)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace
