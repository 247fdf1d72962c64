// The calendar's entries by day and its date arithmetic: month grids, weeks,
// Ukrainian titles, the moves of each scope, and the small month's marks.
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/settings.h"
#include "model/calendar_model.h"
#include "model/model.h"
#include "model_fixture.h"
#include "qt_printers.h"
#include "result_checks.h"

namespace nork::test {
namespace {

using calendar::Entry;

// No file is written for this path. The tests hand over bare paths, so a meeting's day and time
// have to come from the stem.
QString meetingFile(const QString& stem) {
  return "/data/Транскрибації/" + stem + ".txt";
}

// Status and done are set independently and stay unset unless given, so a test can build a task
// finished by its status, by its done flag alone, or by neither.
ItemAt taskAt(const QString& t, const QString& title, const QString& due,
              const std::optional<QString>& status = {}, std::optional<bool> done = {}) {
  MeetItem item(QString(kind::task), true, title, "", "Оля", due);
  item.status = status;
  item.done = done;
  return {t, item};
}

// The row becomes the item's id, so talk(7) is later found as "d7". An unset factEnd and an empty
// one are different inputs, and both are tried below.
Discuss talk(qint64 row, const std::optional<QString>& factEnd = {}) {
  Discuss d;
  d.row = row;
  d.name = "Питання " + QString::number(row);
  d.fact_end = factEnd;
  return d;
}

// Keeps the list order, so one comparison checks which entries a day holds and how they are
// sorted.
QStringList idsOf(const QList<Entry>& list) {
  QStringList out;
  for (const Entry& e : list) out << e.id();
  return out;
}

// QList(n) fills itself with default-made elements, which for an optional are empty ones.
QList<std::optional<QDate>> blanks(int n) {
  return QList<std::optional<QDate>>(n);
}

// The number of leading blanks follows from the weekday of the 1st, counted from Monday: none for
// a Monday, six for a Sunday. The full grid also pads the end, while the small month pads the
// front only.
TEST(CalendarDates, MonthGridsFillWholeWeeksFromMonday) {
  // February 2027 starts on a Monday: 28 days and nothing else.
  const QList<std::optional<QDate>> february = calendar::days(QDate(2027, 2, 1));
  ASSERT_EQ(february.size(), 28);
  EXPECT_EQ(february.first(), QDate(2027, 2, 1));
  EXPECT_EQ(february.last(), QDate(2027, 2, 28));

  // March 2026 starts on a Sunday: 6 blanks, 31 days, 5 blanks.
  const QList<std::optional<QDate>> march = calendar::days(QDate(2026, 3, 1));
  // 6 blanks and 31 days make 37 cells, which round up to six rows of seven, or 42. The 31st sits
  // at index 6 + 30 = 36, and the cells from 37 on are empty.
  ASSERT_EQ(march.size(), 42);
  EXPECT_EQ(march.mid(0, 6), blanks(6));
  EXPECT_EQ(march[6], QDate(2026, 3, 1));
  EXPECT_EQ(march[36], QDate(2026, 3, 31));
  EXPECT_EQ(march.mid(37), blanks(5));

  // The small month leaves its last row short.
  const QList<std::optional<QDate>> mini = calendar::miniCells(QDate(2026, 3, 1));
  // The same 6 + 31 cells with no padding after the 31st.
  ASSERT_EQ(mini.size(), 37);
  EXPECT_EQ(mini.last(), QDate(2026, 3, 31));
  EXPECT_EQ(calendar::miniCells(QDate(2027, 2, 1)).size(), 28);
}

// A week is found by going back to the Monday on or before the date. From Thursday 1 January 2026
// that is three days back, to 29 December 2025, and six days on from there is 4 January.
TEST(CalendarDates, AWeekRunsMondayToSundayAcrossMonthsAndYears) {
  const QList<QDate> week = calendar::weekDays(QDate(2026, 1, 1));  // a Thursday
  ASSERT_EQ(week.size(), 7);
  EXPECT_EQ(week.first(), QDate(2025, 12, 29));
  EXPECT_EQ(week.last(), QDate(2026, 1, 4));
  // A Sunday closes its week instead of opening one, so 1 February goes back six days, while a
  // Monday is its own start.
  EXPECT_EQ(calendar::weekDays(QDate(2026, 2, 1)).first(), QDate(2026, 1, 26));  // a Sunday
  EXPECT_EQ(calendar::weekDays(QDate(2026, 2, 2)).first(), QDate(2026, 2, 2));   // a Monday
}

// Ukrainian uses one form for a month standing alone and another after a day number, so two full
// tables are checked, both indexed by month - 1.
TEST(CalendarDates, TitlesUseTheUkrainianStandAloneAndGenitiveForms) {
  const QStringList standAlone = {"Січень", "Лютий",   "Березень", "Квітень", "Травень",  "Червень",
                                  "Липень", "Серпень", "Вересень", "Жовтень", "Листопад", "Грудень"};
  const QStringList genitive = {"січня", "лютого", "березня", "квітня", "травня",    "червня",
                                "липня", "серпня", "вересня", "жовтня", "листопада", "грудня"};
  for (int month = 1; month <= 12; ++month) {
    SCOPED_TRACE(month);
    const QDate first(2026, month, 1);
    EXPECT_EQ(calendar::monthName(first), standAlone[month - 1] + " 2026");
    // The month title is built from the second argument. The third, a day in May 2020, must leave
    // no trace in it.
    EXPECT_EQ(calendar::heading("month", first, QDate(2020, 5, 5)), standAlone[month - 1] + " 2026");
    // A Sunday's week ends on it, so the title names that day in the genitive.
    QDate sunday = first;
    while (sunday.dayOfWeek() != 7) sunday = sunday.addDays(1);
    // Cutting at spaces and keeping fields from index 2 drops the start day and the dash: "29 – 4
    // січня 2026" leaves "4 січня 2026".
    EXPECT_EQ(calendar::heading("week", first, sunday).section(QLatin1Char(' '), 2),
              QString::number(sunday.day()) + " " + genitive[month - 1] + " 2026");
  }

  struct Case {
    QString scope;
    QDate date;
    QString title;
  };
  // A week's title takes its month and year from the last day alone, so a week begun in January
  // reads as February. A day's title has the weekday and no year.
  const QList<Case> cases = {
      {"week", QDate(2029, 1, 31), "29 – 4 лютого 2029"},  // Monday 29 January to Sunday 4 February
      {"week", QDate(2026, 1, 1), "29 – 4 січня 2026"},    // across the year
      {"week", QDate(2026, 1, 14), "12 – 18 січня 2026"}, {"day", QDate(2026, 1, 24), "Субота, 24 січня"},
      {"day", QDate(2026, 2, 2), "Понеділок, 2 лютого"},  {"day", QDate(2026, 3, 8), "Неділя, 8 березня"},
      {"рік", QDate(2026, 3, 8), "Травень 2025"},  // any other scope is the month's
  };
  // The month argument stays at May 2025 for every row, while the dates lie in other years. A
  // title that mixed up the two arguments would show at once, and the unknown scope does give May
  // 2025.
  for (const Case& c : cases)
    EXPECT_EQ(calendar::heading(c.scope, QDate(2025, 5, 1), c.date), c.title) << c.scope.toStdString();
}

// Meetings and plans share one sort by time. A plan with no time comes before 09:00, and at 10:00
// the meeting precedes the plan. Tasks and then discussion items follow, whatever the clock says.
TEST(CalendarEntries, ADayListsTimedEntriesThenTasksThenDiscussionItems) {
  const QString day = "2026-01-24";  // a Saturday
  const QString late = meetingFile("2026-01-24 15-30 — Нарада");
  const QString early = meetingFile("2026-01-24 09-00 — Планування");
  const QString ten = meetingFile("2026-01-24 10-00 — Рада");
  calendar::Sources from;
  // The meetings are given out of order, so the sorted result can't come from the input order.
  from.meetings = {late, early, ten};
  from.plans = {{"P-10", day, "10:00", "Запланована", ""}, {"P-none", day, "", "Без часу", ""}};
  from.discuss = {talk(7, day)};
  // The due date is written day first with dots, yet the task must land under the key "2026-01-24"
  // along with the rest.
  from.tasks = {taskAt(late, "Задача", "24.01.2026")};

  const calendar::Days days = calendar::byDay(from, std::nullopt, QDate(2026, 1, 20));
  EXPECT_EQ(days.keys(), QStringList{day});
  EXPECT_EQ(idsOf(days[day]), (QStringList{"pP-none", "m" + early, "m" + ten, "pP-10", "m" + late,
                                           "t" + late + from.tasks[0].item.id, "d7"}));
  // Index 1 is the earliest meeting, as the plan without a time holds index 0. The stem's "09-00"
  // has become "09:00".
  EXPECT_EQ(days[day][1].meet()->time, "09:00");
}

// A stem gives an entry when it has at least 16 characters and a hyphen at index 4. The first ten
// characters become the day key and the five after the space the time, with its hyphen turned into
// a colon. Digits aren't checked, so "ab-cd" passes as "ab:cd".
TEST(CalendarEntries, MeetingFileNamesThatGiveNoDayAreLeftOut) {
  struct Case {
    QString stem;
    std::optional<QString> day;
    QString time;
  };
  const QList<Case> cases = {
      {"2026-01-24 09-00 — Нарада", "2026-01-24", "09:00"},
      {"2026-01-24 ab-cd", "2026-01-24", "ab:cd"},      // only the hyphen at index 4 is tested
      {"2026-01-24 09-0", std::nullopt, ""},            // 15 characters
      {"2026_01_24 09-00 — Нарада", std::nullopt, ""},  // no "-" fifth
      {"Нарада без дати — друга", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stem.toStdString());
    calendar::Sources from;
    from.meetings = {meetingFile(c.stem)};
    const calendar::Days days = calendar::byDay(from, std::nullopt, QDate(2026, 1, 20));
    // A refused stem must leave no key at all, not a key with an empty list.
    if (!c.day) {
      EXPECT_TRUE(days.isEmpty());
      continue;
    }
    ASSERT_EQ(days.keys(), QStringList{*c.day});
    EXPECT_EQ(days[*c.day].first().meet()->time, c.time);
  }
}

TEST(CalendarEntries, OneMeetingShowsEveryTaskButNoPlansOrDiscussionItems) {
  const QString a = meetingFile("2026-01-20 10-00 — Перша");
  const QString b = meetingFile("2026-01-21 10-00 — Друга");
  calendar::Sources from;
  from.meetings = {a, b};
  // The plan shares its day with meeting a, so if it were let through it would show up in that
  // day's ids.
  from.plans = {{"P", "2026-01-20", "12:00", "План", ""}};
  // With no end this item would fall on Saturday 24 January, so the list of keys below proves that
  // it was left out.
  from.discuss = {talk(3)};
  // Tasks of any state and of any meeting; an unreadable due shows nowhere.
  from.tasks = {taskAt(b, "Зроблено", "20.01.2026", QString("done")), taskAt(b, "Без дати", "колись"),
                taskAt(a, "Стара", "21.01.2026", std::nullopt, true)};

  // Choosing meeting a hides meeting b, so 21 January holds just the task due then. Tasks aren't
  // narrowed to a: the one on 20 January carries the path of b in its id.
  const calendar::Days days = calendar::byDay(from, a, QDate(2026, 1, 20));
  EXPECT_EQ(days.keys(), (QStringList{"2026-01-20", "2026-01-21"}));
  EXPECT_EQ(idsOf(days["2026-01-20"]), (QStringList{"m" + a, "t" + b + from.tasks[0].item.id}));
  EXPECT_EQ(idsOf(days["2026-01-21"]), (QStringList{"t" + a + from.tasks[2].item.id}));
}

// The starting day is the item's end, or today when there is no readable end. From there the date
// moves forward to the first Saturday, by zero to six days.
TEST(CalendarEntries, DiscussionItemsLandOnTheSaturdayOnOrAfterTheirEnd) {
  struct Case {
    std::optional<QString> factEnd;
    QDate today;
    QString day;
  };
  // In the first two rows today is Thursday 1 January, so wrongly falling back to it would give 3
  // January. In the last row "24.01.2026" is not read as a date: today, Monday 2 February, moves
  // five days on to the 7th.
  const QList<Case> cases = {
      {QString("2026-01-24"), QDate(2026, 1, 1), "2026-01-24"},  // a Saturday stays
      {QString("2026-01-25"), QDate(2026, 1, 1), "2026-01-31"},  // a Sunday goes six days on
      {std::nullopt, QDate(2026, 1, 24), "2026-01-24"},          // unfinished: today, a Saturday
      {QString(""), QDate(2026, 1, 20), "2026-01-24"},           // unfinished: the coming Saturday
      {QString("24.01.2026"), QDate(2026, 2, 2), "2026-02-07"},  // not a day key: as unfinished
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factEnd.value_or("(none)").toStdString());
    calendar::Sources from;
    from.discuss = {talk(5, c.factEnd)};
    EXPECT_EQ(calendar::byDay(from, std::nullopt, c.today).keys(), QStringList{c.day});
  }
}

// The leading letter keeps the four kinds apart when their ids stand in one list. A task adds its
// meeting's path to the item's own id.
TEST(CalendarEntries, EachKindHasItsOwnIdAndCreateRefsCompareBothFields) {
  const QString t = meetingFile("2026-01-20 10-00 — Нарада");
  const ItemAt task = taskAt(t, "Задача", "");
  EXPECT_EQ((Entry{calendar::MeetAt{t, "10:00"}}.id()), "m" + t);
  EXPECT_EQ(Entry{task}.id(), "t" + t + task.item.id);
  EXPECT_EQ((Entry{PlanMeet{"ABC", "2026-01-20", "", "", ""}}.id()), "pABC");
  EXPECT_EQ(Entry{talk(812)}.id(), "d812");

  using calendar::CreateRef;
  EXPECT_EQ((CreateRef{"2026-01-20", QString("09:00")}), (CreateRef{"2026-01-20", QString("09:00")}));
  // A reference with no time is not equal to one at 09:00 on the same day, so the unset time
  // counts as a value of its own.
  EXPECT_NE((CreateRef{"2026-01-20", std::nullopt}), (CreateRef{"2026-01-20", QString("09:00")}));
  EXPECT_NE((CreateRef{"2026-01-20", QString("09:00")}), (CreateRef{"2026-01-21", QString("09:00")}));

  // Both ends are included: 7 to 21 makes 21 - 7 + 1 = 15 hours.
  EXPECT_EQ(calendar::hours().size(), 15);
  EXPECT_EQ(calendar::hours().first(), 7);
  EXPECT_EQ(calendar::hours().last(), 21);
}

TEST(CalendarMarks, MeetingsPlansAndOpenTasksMarkTheirDays) {
  const QString t = meetingFile("2026-01-05 10-00 — Нарада");
  calendar::Sources from;
  // Ten characters are enough here, though the entry list wants sixteen.
  from.meetings = {t, meetingFile("2026-01-06 10"), meetingFile("2026_01_07 10-00"), meetingFile("2026-01")};
  from.plans = {{"P", "2026-01-08", "12:00", "План", ""}};
  // 10 January is a Saturday, so this item would sit on that very day in the entry list. Its
  // absence from the marks shows that discussion items mark nothing.
  from.discuss = {talk(9, QString("2026-01-10"))};
  // Each dated task has a day to itself, so a wrong mark points to one state. Blocked, in progress
  // and without a status count as open. A done status or a done flag takes the mark away, and an
  // unreadable due gives no day.
  from.tasks = {taskAt(t, "Блок", "12.01.2026", QString("blocked")),
                taskAt(t, "В роботі", "13.01.2026", QString("progress")),
                taskAt(t, "Нова", "14.01.2026"),
                taskAt(t, "Виконана", "15.01.2026", QString("done")),
                taskAt(t, "Стара виконана", "16.01.2026", std::nullopt, true),
                taskAt(t, "Без дати", "колись")};

  const QSet<QString> marked = calendar::markedDays(from, QDate(2026, 1, 1));
  EXPECT_EQ(marked, (QSet<QString>{"2026-01-05", "2026-01-06", "2026-01-08", "2026-01-12", "2026-01-13",
                                   "2026-01-14"}));
  // The ten-character stem is no entry of the calendar itself.
  EXPECT_FALSE(calendar::byDay(from, std::nullopt, QDate(2026, 1, 1)).contains("2026-01-06"));
  // The finished task due on the 15th has no mark but is still an entry, so the two functions
  // differ on purpose here.
  EXPECT_TRUE(calendar::byDay(from, std::nullopt, QDate(2026, 1, 1)).contains("2026-01-15"));
}

class CalendarShift : public ModelFixture {};

// calMonth holds the shown month as the start of its first day, and calDate the focused day with a
// time. A month move changes the first alone; week and day moves change calDate and then set
// calMonth to match.
TEST_F(CalendarShift, WeekAndDayMovesTakeTheMonthAlongAndMonthMovesLeaveTheDay) {
  // A time other than midnight shows that a move keeps the time of day.
  const QDateTime focus(QDate(2026, 1, 28), QTime(14, 30));
  m->calDate.set(focus);
  m->calMonth.set(QDate(2026, 1, 1).startOfDay());

  m->calScope.set("month");
  calendar::shift(*m, -1);
  EXPECT_EQ(m->calMonth(), QDate(2025, 12, 1).startOfDay());
  EXPECT_EQ(m->calDate(), focus);

  m->calScope.set("week");
  // 28 January plus seven days is 4 February. The month was left at December 2025 by the step
  // above and lands on February, so it is taken from the new date and not moved on by one.
  calendar::shift(*m, 1);
  EXPECT_EQ(m->calDate(), QDateTime(QDate(2026, 2, 4), QTime(14, 30)));
  EXPECT_EQ(m->calMonth(), QDate(2026, 2, 1).startOfDay());

  m->calScope.set("day");
  // The sign gives the direction and the size the number of days: 4 February less four is 31
  // January, which takes the month back too.
  calendar::shift(*m, -4);
  EXPECT_EQ(m->calDate(), QDateTime(QDate(2026, 1, 31), QTime(14, 30)));
  EXPECT_EQ(m->calMonth(), QDate(2026, 1, 1).startOfDay());
}

TEST_F(CalendarShift, TheModelGathersMeetingsPlansAndStoredTasks) {
  const QString t = transcriber.transcript("2026-01-20 10-00 — Нарада");
  m->reload();
  ASSERT_EQ(m->items(), QStringList{t});
  MeetItem task(QString(kind::task), true, "Звіт", "", "Оля", "22.01.2026");
  task.status = QString("done");
  // This point has the same due date as the task but another kind, so it must not appear on 22
  // January.
  MeetItem point(QString(kind::important), true, "Важливо", "", "", "22.01.2026");
  ASSERT_OK(m->saveItems(t, {task, point}));
  m->plans.set({{"P", "2026-01-21", "09:00", "План", ""}});
  // Replacing today keeps the result from depending on the real clock.
  m->today = [] { return QDate(2026, 1, 20); };

  // With no rows passed as the second argument the tasks come from what the model has stored. A
  // list passed there, even an empty one, is used instead.
  const calendar::Days days = calendar::byDay(*m, std::nullopt, std::nullopt);
  EXPECT_EQ(days.keys(), (QStringList{"2026-01-20", "2026-01-21", "2026-01-22"}));
  EXPECT_EQ(idsOf(days["2026-01-22"]), QStringList{"t" + t + task.id});
  // A done task is an entry, but no mark.
  EXPECT_EQ(calendar::markedDays(*m), (QSet<QString>{"2026-01-20", "2026-01-21"}));
  // The board hands its own rows.
  EXPECT_TRUE(calendar::byDay(*m, QList<ItemAt>{}, std::nullopt).value("2026-01-22").isEmpty());
}

// Leaving the month for a week or a day focuses the picked day only when it
// lies in the shown month; other moves change nothing but the scope.
TEST_F(CalendarShift, TheScopeSwitchFocusesThePickedDayOfTheShownMonth) {
  m->today = [] { return QDate(2025, 3, 12); };
  // This date lies outside every month in the table, so a focus left alone can't be taken for one
  // that was set.
  const QDateTime earlier(QDate(2024, 7, 7), QTime(8, 0));
  struct Case {
    const char* name;
    QString from;
    QString to;
    QDate month;
    QString picked;
    std::optional<QDate> focus;  // none: calDate stays as it was
  };
  // A readable pick is used if it lies in the shown month. With an empty or unreadable pick, today
  // is tried the same way. Whatever falls outside the month gives its first day: the pick of 2
  // April yields 1 March, not today's 12 March. The year counts as well as the month.
  const QList<Case> cases = {
      {"picked day in the month", "month", "week", {2025, 3, 1}, "2025-03-20", QDate(2025, 3, 20)},
      {"picked day in another month", "month", "day", {2025, 3, 1}, "2025-04-02", QDate(2025, 3, 1)},
      {"no pick, today in the month", "month", "week", {2025, 3, 1}, "", QDate(2025, 3, 12)},
      {"no pick, today elsewhere", "month", "week", {2025, 5, 1}, "", QDate(2025, 5, 1)},
      {"a pick that is no day", "month", "day", {2025, 3, 1}, "20.03.2025", QDate(2025, 3, 12)},
      {"same month of another year", "month", "day", {2024, 3, 1}, "2025-03-20", QDate(2024, 3, 1)},
      {"back to the month", "week", "month", {2025, 3, 1}, "2025-03-20", std::nullopt},
      {"week to day", "week", "day", {2025, 3, 1}, "2025-03-20", std::nullopt},
      {"the lit month again", "month", "month", {2025, 3, 1}, "2025-03-20", std::nullopt},
  };
  // The rows share one model, so each one sets all four values again before the switch.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m->calScope.set(c.from);
    m->calMonth.set(c.month.startOfDay());
    m->calDay.set(c.picked);
    m->calDate.set(earlier);
    calendar::switchScope(*m, c.to);
    EXPECT_EQ(m->calScope(), c.to);
    // The new scope has to reach the saved setting as well as the model's live value.
    EXPECT_EQ(settings::calScope.value(), c.to);
    EXPECT_EQ(m->calDate().date(), c.focus.value_or(earlier.date()));
    EXPECT_EQ(m->calMonth(), c.month.startOfDay());
    EXPECT_EQ(m->calDay(), c.picked);
  }
}

// Only the month, the focus and the pick change. The scope stays, so a user in the week view
// remains there.
TEST_F(CalendarShift, TodayShowsTheCurrentMonthAndDayAndDropsThePick) {
  m->today = [] { return QDate(2025, 3, 12); };
  m->calScope.set("week");
  m->calMonth.set(QDate(2023, 11, 1).startOfDay());
  m->calDate.set(QDate(2023, 11, 15).startOfDay());
  m->calDay.set("2023-11-15");
  calendar::goToday(*m);
  EXPECT_EQ(m->calMonth(), QDate(2025, 3, 1).startOfDay());
  EXPECT_EQ(m->calDate().date(), QDate(2025, 3, 12));
  EXPECT_EQ(m->calDay(), "");
  EXPECT_EQ(m->calScope(), "week");
}

// The value is hours times 60 plus minutes. Text that doesn't split into exactly two whole numbers
// gives 9 × 60 = 540.
TEST(CalendarDates, StartMinutesReadTwoWholeNumbersOrFallBackToNine) {
  // No range is enforced: "25:90" is 1500 + 90 = 1590, and the signs in "+1:-5" give 60 - 5 = 55.
  // Empty pieces are skipped, so "10::30" still has two numbers, but a space or letter spoils the
  // whole text. In the last row the hours times 60 pass the 64-bit limit, which must give 540 and
  // not a wrapped number.
  const QList<std::pair<QString, qint64>> cases = {
      {"10:30", 630},
      {"09:00", 540},
      {"9:5", 545},
      {"10::30", 630},
      {"25:90", 1590},
      {"+1:-5", 55},
      {"10", 540},
      {"10:30:00", 540},
      {"ab:10", 540},
      {"", 540},
      {" 9:30", 540},
      {"10:3a", 540},
      {"99999999999999999999:00", 540},
      {"153722867280912931:00", 540},  // fits 64 bits, but not once made minutes
  };
  for (const auto& [text, minutes] : cases) EXPECT_EQ(calendar::mins(text), minutes) << text.toStdString();
}

}  // namespace
}  // namespace nork::test
