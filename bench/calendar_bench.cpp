// A busy week on the calendar: half timed plans, half task deadlines, built,
// laid out and painted at once, as a scope switch or a saved change redraws it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include "core/globals.h"
#include "model/model.h"
#include "tasks/item_queries.h"
#include "ui/calendar/calendar_view.h"

namespace {

void BM_CalendarWeek(benchmark::State& state) {
  QTemporaryDir dir;
  nork::StartInput in;
  in.env = {{"NORK_HOME", dir.path()}, {"NORK_WORKSPACE", "stev"}};
  in.realHome = dir.path();
  nork::installGlobals(nork::computeGlobals(in));
  QDir().mkpath(nork::globals().folder);
  nork::Model m;
  // Today, the shown date and the month are pinned, so the week drawn does not depend on the day
  // the benchmark runs.
  m.today = [] { return QDate(2025, 3, 12); };
  m.calDate.set(QDate(2025, 3, 12).startOfDay());
  m.calMonth.set(QDate(2025, 3, 1).startOfDay());
  m.calScope.set(QStringLiteral("week"));
  // An odd argument loses one entry here, so the counter at the end reports twice this half; 200
  // gives 100 plans and 100 tasks.
  const int half = int(state.range(0)) / 2;
  QList<nork::PlanMeet> plans;
  QList<nork::ItemAt> tasks;
  for (int i = 0; i < half; ++i) {
    // 10 March 2025 is a Monday, so i % 7 spreads the entries from Monday to Sunday of the pinned
    // week.
    const QDate day(2025, 3, 10 + i % 7);
    // Hours cycle through 7 to 20 and minutes through the quarters, padded to two digits: i = 4
    // gives 11:00, i = 5 gives 12:15.
    plans << nork::PlanMeet{QStringLiteral("P%1").arg(i), day.toString(QStringLiteral("yyyy-MM-dd")),
                            QStringLiteral("%1:%2").arg(7 + i % 14).arg(i % 4 * 15, 2, 10, QChar('0')),
                            QStringLiteral("Нарада з постачальниками — %1").arg(i), QString()};
    nork::MeetItem item(
        QStringLiteral("task"), true, QStringLiteral("Підготувати кошторис, частина %1").arg(i), QString(),
        QStringLiteral("Олена"), day.toString(QStringLiteral("dd.MM.yyyy")), QStringLiteral("manual"));
    tasks << nork::ItemAt{nork::globals().looseTasks, item};
  }
  m.plans.set(plans);
  nork::CalendarView view(m, tasks, std::nullopt, false);
  view.resize(1100, 900);
  view.show();
  // Events of the first show are handled here, which keeps them out of the timed loop.
  QApplication::processEvents();
  for (auto _ : state) {
    view.refresh();
    QApplication::processEvents();
    benchmark::DoNotOptimize(view.grab());
  }
  state.counters["entries"] = 2 * half;
}
BENCHMARK(BM_CalendarWeek)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
