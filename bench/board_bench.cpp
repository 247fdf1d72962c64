// The all-tasks board of a big company: 5,000 tasks over 2,000 meetings.
// BM_Board opens it on the items already read (built, laid out, painted);
// the regroup and filter benchmarks change one setting on an open board and
// measure the redraw and paint. BM_BoardRead is the read of every items file,
// which runs off the main thread after each saved change.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <memory>

#include "core/globals.h"
#include "model/model.h"
#include "tasks/item_queries.h"
#include "ui/board/all_tasks.h"

namespace {

struct Company {
  explicit Company(int tasks) {
    nork::StartInput in;
    in.env = {{"NORK_HOME", dir.path()}, {"NORK_WORKSPACE", "stev"}};
    in.realHome = dir.path();
    nork::installGlobals(nork::computeGlobals(in));
    QDir().mkpath(nork::globals().folder);
    m = std::make_unique<nork::Model>();
    const QStringList people{"Олена", "Петро", "Марія — головна", "Андрій", "", "Ігор", "Євген", "Зоряна"};
    const QStringList states{"new", "progress", "blocked", "done"};
    constexpr int meetings = 2000;
    QStringList items;
    QList<QList<nork::MeetItem>> lists(meetings);
    for (int i = 0; i < tasks; ++i) {
      nork::MeetItem item(QStringLiteral("task"), true,
                          QStringLiteral("Підготувати кошторис на ремонт офісу, частина %1").arg(i),
                          i % 3 ? QString() : QStringLiteral("Зібрати пропозиції трьох постачальників"),
                          people[i % people.size()],
                          QDate(2026, 3, 1).addDays(i % 60).toString(QStringLiteral("dd.MM.yyyy")),
                          QStringLiteral("manual"));
      item.status = states[i % states.size()];
      lists[i % meetings] << item;
    }
    for (int k = 0; k < meetings; ++k) {
      const QString t = nork::globals().folder +
                        QStringLiteral("/%1 09-00 — Нарада %2.txt")
                            .arg(QDate(2025, 1, 1).addDays(k / 4).toString(QStringLiteral("yyyy-MM-dd")))
                            .arg(k);
      items << t;
      m->saveItems(t, lists[k]);
    }
    m->items.set(items);
    read = nork::allItems(items);
  }
  QTemporaryDir dir;
  std::unique_ptr<nork::Model> m;
  QList<nork::ItemAt> read;
};

// One company per size for the whole run: writing 2,000 files takes longer than what is measured.
Company& company(int tasks) {
  static std::map<int, std::unique_ptr<Company>> made;
  auto& c = made[tasks];
  if (!c) c = std::make_unique<Company>(tasks);
  return *c;
}

// A board on screen with the items in hand.
std::unique_ptr<nork::AllTasks> openBoard(Company& c) {
  auto board = std::make_unique<nork::AllTasks>(*c.m);
  board->resize(1100, 760);
  board->show();
  board->take(c.read);
  return board;
}

void settleBoard(nork::AllTasks& board) {
  while (!board.loaded()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
  QApplication::processEvents();
}

void BM_Board(benchmark::State& state) {
  Company& c = company(int(state.range(0)));
  c.m->taskMode.set(QStringLiteral("table"));
  for (auto _ : state) {
    auto board = openBoard(c);
    QApplication::processEvents();
    benchmark::DoNotOptimize(board->grab());
    state.PauseTiming();
    settleBoard(*board);  // its own read, started at building, lands outside the measure
    board.reset();
    state.ResumeTiming();
  }
  state.counters["tasks"] = c.read.size();
}
BENCHMARK(BM_Board)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BoardRegroup(benchmark::State& state) {
  Company& c = company(int(state.range(0)));
  c.m->taskMode.set(QStringLiteral("table"));
  auto board = openBoard(c);
  settleBoard(*board);
  bool meet = false;
  for (auto _ : state) {
    meet = !meet;
    c.m->taskGroup.set(meet ? QStringLiteral("meet") : QStringLiteral("date"));
    QApplication::processEvents();
    benchmark::DoNotOptimize(board->grab());
  }
}
BENCHMARK(BM_BoardRegroup)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BoardFilter(benchmark::State& state) {
  Company& c = company(int(state.range(0)));
  c.m->taskGroup.set(QStringLiteral("date"));
  auto board = openBoard(c);
  settleBoard(*board);
  bool one = false;
  for (auto _ : state) {
    one = !one;
    c.m->allWho.set(one ? std::optional<QString>(QStringLiteral("Петро")) : std::nullopt);
    QApplication::processEvents();
    benchmark::DoNotOptimize(board->grab());
  }
  c.m->allWho.set(std::nullopt);
}
BENCHMARK(BM_BoardFilter)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BoardKanban(benchmark::State& state) {
  Company& c = company(int(state.range(0)));
  auto board = openBoard(c);
  settleBoard(*board);
  bool kanban = false;
  for (auto _ : state) {
    kanban = !kanban;
    c.m->taskMode.set(kanban ? QStringLiteral("kanban") : QStringLiteral("table"));
    QApplication::processEvents();
    benchmark::DoNotOptimize(board->grab());
  }
  c.m->taskMode.set(QStringLiteral("table"));
}
BENCHMARK(BM_BoardKanban)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BoardRead(benchmark::State& state) {
  Company& c = company(int(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(nork::allItems(c.m->items()));
}
BENCHMARK(BM_BoardRead)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
