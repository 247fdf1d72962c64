// What the all-tasks board derives from its rows: the row filter, the people,
// the counts, the meeting filter in force and the sections by day and by
// meeting. Pure functions with "today" and the names handed in.
#include <gtest/gtest.h>

#include "tasks/board_groups.h"

namespace nork::test {
namespace {

const QString kFolder = "/дім/Транскрибації";
// Tasks under this path belong to no meeting; the grouping and list functions receive it as an
// argument.
const QString kLoose = kFolder + "/Без зустрічі.txt";

QString meeting(const QString& stem) {
  return kFolder + "/" + stem + ".txt";
}

// Builds a formed task that is open, unassigned and undated unless the caller says otherwise. The
// status is assigned after construction.
ItemAt task(const QString& t, const QString& title, const QString& who = "", const QString& due = "",
            const QString& status = "new") {
  MeetItem item("task", true, title, "", who, due, "manual");
  item.status = status;
  return {t, item};
}

// Reduces rows to their titles, so one comparison covers both which rows are there and their
// order.
QStringList titles(const QList<ItemAt>& rows) {
  QStringList out;
  for (const ItemAt& row : rows) out << row.item.title;
  return out;
}

// Stands in for the title lookup: it takes the file name and drops the four characters of ".txt",
// so "Вільна розмова.txt" becomes "Назва Вільна розмова". The prefix shows which headings went
// through it.
QString byName(const QString& t) {
  return "Назва " + t.section('/', -1).chopped(4);
}

TEST(BoardDateGroups, DaysRunEarliestFirstAndTheUndatedComeLast) {
  // Against this day 09.03.2026 is headed as yesterday and 10.03.2026 as today, while other days
  // keep their date. "до 10.03" has no year and still lands on 2026-03-10.
  const QDate today(2026, 3, 10);
  const QString t = meeting("2026-03-01 09-00 — Планування");
  const QList<ItemAt> rows{
      task(t, "без терміну"),
      task(t, "через два тижні", "", "24.03.2026"),
      task(t, "сьогодні", "", "10.03.2026"),
      task(t, "нечитабельний", "", "колись потім"),
      task(t, "вчора", "", "09.03.2026"),
      task(t, "давно", "", "02.02.2026"),
      task(t, "сьогодні інакше", "", "до 10.03"),
  };
  const QList<BoardGroup> groups = dateGroups(rows, today);
  QStringList keys, heads;
  for (const BoardGroup& g : groups) {
    keys << g.key;
    heads << g.title;
  }
  // The undated section has the key "~", which also follows the digits of an ISO date in plain
  // string order.
  EXPECT_EQ(keys, QStringList({"2026-02-02", "2026-03-09", "2026-03-10", "2026-03-24", "~"}));
  EXPECT_EQ(heads, QStringList({"02.02.2026", "Вчора", "Сьогодні", "24.03.2026", "Без терміну"}));
  // Two written forms of one day share a section; rows keep their input order.
  EXPECT_EQ(titles(groups[2].rows), QStringList({"сьогодні", "сьогодні інакше"}));
  // A due text that cannot be read as a date is treated like a missing one, so the task stays
  // visible.
  EXPECT_EQ(titles(groups[4].rows), QStringList({"без терміну", "нечитабельний"}));
  // Without rows there is no empty undated section either.
  EXPECT_TRUE(dateGroups({}, today).isEmpty());
}

TEST(BoardMeetGroups, LooseTasksFirstThenMeetingsNewestFirst) {
  const QString older = meeting("2026-02-01 10-00 — Бюджет відділу");
  const QString newer = meeting("2026-03-05 09-30 — Нарада — друга");
  const QString undated = meeting("Вільна розмова");
  const QString quiet = meeting("2026-03-09 08-00 — Без задач");
  // The list is in neither the expected order nor its reverse, so the order of the sections cannot
  // come from it. The quiet meeting has no task among the rows and must not produce a section.
  const QStringList meetings{older, quiet, undated, newer};
  const QList<ItemAt> rows{task(older, "а"), task(undated, "б"), task(newer, "в"), task(kLoose, "г"),
                           task(older, "д")};
  const QList<BoardGroup> groups = meetGroups(rows, meetings, kLoose, byName);
  QStringList keys, heads;
  for (const BoardGroup& g : groups) {
    keys << g.key;
    heads << g.title;
  }
  // By stem descending: dated stems begin with a digit, so the undated one leads them.
  EXPECT_EQ(keys, QStringList({"mБез зустрічі", "mВільна розмова", "m2026-03-05 09-30 — Нарада — друга",
                               "m2026-02-01 10-00 — Бюджет відділу"}));
  // A dated stem adds its day to the heading, turned from 2026-03-05 into 05.03.2026. The undated
  // meeting gets the bare name, and the loose section has a fixed heading that does not pass
  // through byName.
  EXPECT_EQ(heads, QStringList({"Без зустрічі", byName(undated), byName(newer) + " · 05.03.2026",
                                byName(older) + " · 01.02.2026"}));
  EXPECT_EQ(titles(groups[3].rows), QStringList({"а", "д"}));
  EXPECT_TRUE(meetGroups({}, meetings, kLoose, byName).isEmpty());
  // A meeting no longer listed forms no section.
  EXPECT_EQ(meetGroups({task(meeting("2020-01-01 10-00 — Стара"), "х")}, meetings, kLoose, byName).size(), 0);
}

// The done switch matters in the "table" mode; the other modes tried here, an unknown one
// included, show done tasks even with it off. A person filter compares the whole name, and the
// unassigned label matches an empty assignee.
TEST(BoardRowFilter, DoneTasksLeaveOnlyTheTableAndThePersonFilterIsExact) {
  struct Case {
    const char* name;
    QString mode;
    bool allDone;
    std::optional<QString> allWho;
    QString status;
    QString who;
    bool visible;
  };
  const QList<Case> cases{
      {"an open task in the table", "table", false, std::nullopt, "progress", "Олена", true},
      {"a done task in the table with done off", "table", false, std::nullopt, "done", "Олена", false},
      {"a done task in the table with done on", "table", true, std::nullopt, "done", "Олена", true},
      {"a done task on the kanban board", "kanban", false, std::nullopt, "done", "Олена", true},
      {"a done task in the calendar", "calendar", false, std::nullopt, "done", "Олена", true},
      {"a done task under a saved unknown mode", "grid", false, std::nullopt, "done", "Олена", true},
      {"another person", "table", false, "Петро", "new", "Олена", false},
      {"that person", "table", false, "Олена", "new", "Олена", true},
      {"a name that differs by a space", "table", false, "Олена", "new", "Олена ", false},
      {"no assignee under the unassigned label", "table", false, "Без відповідального", "new", "", true},
      {"an assignee under the unassigned label", "table", false, "Без відповідального", "new", "Олена",
       false},
  };
  for (const Case& c : cases) {
    // The meeting filter stays unset, so a result depends on the mode, the done switch and the
    // person.
    const BoardView view{c.mode, c.allDone, c.allWho, std::nullopt};
    EXPECT_EQ(visibleRow(task(kLoose, "x", c.who, "", c.status), view), c.visible) << c.name;
  }
}

TEST(BoardLists, AStaleMeetingFilterActsAsNoneAndCountsIgnoreTheOtherFilters) {
  const QString a = meeting("2026-03-01 09-00 — Перша");
  const QString b = meeting("2026-03-02 09-00 — Друга");
  const QStringList meetings{a, b};
  QList<ItemAt> items{task(a, "відкрита", "Олена"), task(a, "виконана", "Петро", "", "done"),
                      task(b, "друга", "Ігор"), task(kLoose, "вільна")};
  // This item is not a task; if it were let through, the task count below would be 5 instead of 4.
  ItemAt note = task(a, "важливе");
  note.item.kind = "important";
  items << note;

  // The filter names a meeting that is not in the list, so it is dropped and rows of all meetings
  // remain. The finished task is then hidden by the table, which leaves three of the four.
  const BoardLists stale =
      boardLists(items, meetings, kLoose, {"table", false, std::nullopt, meeting("Зникла")});
  EXPECT_FALSE(stale.filter.has_value());
  EXPECT_EQ(stale.tasks.size(), 4) << "only tasks reach the board";
  EXPECT_EQ(titles(stale.shown), QStringList({"відкрита", "друга", "вільна"}));

  // The person filter hides both rows of the meeting, yet they are still counted: one open, one
  // done. The people also come from the meeting's rows, so Ігор, who has a task in the other
  // meeting, is not offered.
  const BoardLists one = boardLists(items, meetings, kLoose, {"table", false, "Ігор", a});
  EXPECT_EQ(one.filter, a);
  EXPECT_EQ(one.open, 1);
  EXPECT_EQ(one.done, 1);
  EXPECT_EQ(one.people, QStringList({"Олена", "Петро"}));
  EXPECT_TRUE(one.shown.isEmpty()) << "a person not among the meeting's rows leaves the table empty";

  // The loose path is accepted as a filter although it is not in the list of meetings.
  const BoardLists loose = boardLists(items, meetings, kLoose, {"kanban", false, std::nullopt, kLoose});
  EXPECT_EQ(loose.filter, kLoose);
  EXPECT_EQ(titles(loose.shown), QStringList({"вільна"}));
  // The meeting has two tasks, but the finished one is not counted.
  EXPECT_EQ(openCounts(stale.tasks).value(a), 1);
  EXPECT_EQ(openCounts(stale.tasks).value(kLoose), 1);
}

TEST(BoardLists, WithoutFiltersEveryTaskShowsInTheOrderOfTheItems) {
  const QString a = meeting("2026-03-01 09-00 — Перша");
  const QList<ItemAt> items{task(a, "перша", "Олена"), task(kLoose, "вільна"),
                            task(a, "виконана", "Петро", "", "done")};
  const BoardLists kanban = boardLists(items, {a}, kLoose, {"kanban", false, std::nullopt, std::nullopt});
  EXPECT_EQ(titles(kanban.tasks), QStringList({"перша", "вільна", "виконана"}));
  // With no meeting filter in force, the rows of the meeting stage are simply all the tasks.
  EXPECT_EQ(titles(kanban.meetingRows), titles(kanban.tasks));
  EXPECT_EQ(titles(kanban.shown), titles(kanban.tasks));
  EXPECT_EQ(kanban.open, 2);
  EXPECT_EQ(kanban.done, 1);

  const BoardLists table = boardLists(items, {a}, kLoose, {"table", false, std::nullopt, std::nullopt});
  EXPECT_EQ(titles(table.shown), QStringList({"перша", "вільна"})) << "done tasks leave the table";
  // The done task is still among the meeting's rows; it drops out at the later step that yields
  // the shown ones.
  EXPECT_EQ(table.meetingRows.size(), 3);
}

TEST(BoardPeople, SortedByCodePointNotByTheAlphabet) {
  // Андрій appears twice and must be listed once. The empty assignee turns into the unassigned
  // label, which is sorted among the names: after А, before М. The Latin "Zed" comes first because
  // its code point is lower than any Cyrillic one.
  const QList<ItemAt> rows{task(kLoose, "1", "Андрій"), task(kLoose, "2", "Ігор"),
                           task(kLoose, "3", ""),       task(kLoose, "4", "Євген"),
                           task(kLoose, "5", "Zed"),    task(kLoose, "6", "Андрій"),
                           task(kLoose, "7", "Ґанна"),  task(kLoose, "8", "Марія — головна")};
  // Є U+0404, І U+0406 and Ґ U+0490 do not stand where the Ukrainian alphabet puts them.
  EXPECT_EQ(boardPeople(rows), QStringList({"Zed", "Євген", "Ігор", "Андрій", "Без відповідального",
                                            "Марія — головна", "Ґанна"}));
}

}  // namespace
}  // namespace nork::test
