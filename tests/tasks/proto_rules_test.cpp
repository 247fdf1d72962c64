/*
 * Checks the rules that decide what a weekly protocol contains: its end dates, the hand-ins and
 * people that belong to it, the order of tasks and groups, and how open work is split by deadline.
 * Two small builders make tasks and wrap them in a ProtoRules for a chosen Saturday, with today
 * fixed so that results do not depend on the clock. Many tests compare row numbers, which shows
 * selection and order at once.
 */
#include <gtest/gtest.h>

#include "proto_fixture.h"
#include "tasks/proto_rules.h"

namespace {

using nork::ProtoData;
using nork::ProtoRules;
using nork::PTask;
using nork::PUser;
using nork::test::namesOf;
using nork::test::rowsOf;

// A Wednesday: its Saturday is 2026-01-24.
const QDate today(2026, 1, 21);

// Without a uid the task belongs to nobody. Other fields keep their defaults, so a test sets just
// what its rule reads.
PTask task(qint64 row, std::optional<qint64> uid = std::nullopt) {
  PTask t;
  t.row = row;
  t.name = QStringLiteral("Задача ") + QString::number(row);
  t.uid = uid;
  return t;
}

// The given Saturday may lie outside the week of today; tests below use that to look at past and
// later weeks.
ProtoRules rules(const QList<PTask>& tasks, const QString& sat = "2026-01-24", const QList<PUser>& users = {},
                 const QStringList& groups = {}) {
  ProtoData p;
  p.tasks = tasks;
  p.users = users;
  p.groups = groups;
  return ProtoRules(p, sat, today);
}

TEST(ProtoRules, TheWeekEndsSixDaysOnAndTakesItsMonthAndQuarterFromThatDay) {
  struct Case {
    const char* sat;
    const char* planEnd;
    const char* monthEnd;
    const char* qEnd;
  };
  // For 2026-01-31 the plan ends on 2026-02-06, so the month end comes from February and not from
  // the month of the Saturday itself.
  const QList<Case> cases = {
      {"2026-01-24", "2026-01-30", "2026-01-31", "2026-03-31"},
      {"2026-01-31", "2026-02-06", "2026-02-28", "2026-03-31"},  // the week crosses into February
      {"2026-03-21", "2026-03-27", "2026-03-31", "2026-03-31"},  // month and quarter end together
      {"2026-03-28", "2026-04-03", "2026-04-30", "2026-06-30"},  // the week crosses the quarter
      {"2026-12-26", "2027-01-01", "2027-01-31", "2027-03-31"},  // and the year
      {"2028-02-19", "2028-02-25", "2028-02-29", "2028-03-31"},  // a leap February
  };
  for (const Case& c : cases) {
    const ProtoRules r = rules({}, c.sat);
    EXPECT_EQ(r.planEnd(), c.planEnd) << c.sat;
    EXPECT_EQ(r.monthEnd(), c.monthEnd) << c.sat;
    EXPECT_EQ(r.qEnd(), c.qEnd) << c.sat;
  }
  // A Saturday that does not read counts from today.
  EXPECT_EQ(rules({}, "24.01.2026").planEnd(), "2026-01-27");
  // An empty day given to add falls back to today as well, and adding 0 returns that day.
  EXPECT_EQ(rules({}, "").add("", 0), "2026-01-21");
}

// Text that is not a real day in exact year-month-day form comes back unchanged. "2026-02-30" has
// the right form but no such day exists, and one leading blank is enough to fail.
TEST(ProtoRules, OnlyAStrictDayIsShownShort) {
  EXPECT_EQ(ProtoRules::d("2026-01-24"), "24.01.26");
  EXPECT_EQ(ProtoRules::d("2027-01-01"), "01.01.27");
  for (const char* notADay : {"", "24.01.2026", "2026-1-24", "2026-02-30", " 2026-01-24", "завтра"})
    EXPECT_EQ(ProtoRules::d(notADay), notADay);
}

TEST(ProtoRules, RankAndStateAskTheirQuestionsInTheirOwnOrder) {
  struct Case {
    const char* what;
    const char* status;
    const char* accepted;
    const char* proof;
    const char* discuss;
    const char* reason;
    int subs;
    int rank;
    const char* state;
  };
  // Rank and wording need not agree. A done, accepted task marked for discussion ranks 3 but still
  // reads as accepted; a rejected one that still owes its proof ranks 4, as waiting, while its
  // text says rejected. An accepted value other than ok or no, such as "maybe", counts as
  // undecided, and the materials count is then not shown.
  const QList<Case> cases = {
      {"accepted, nothing handed in", "done", "ok", "", "", "", 0, 0, "✓ прийнято швидко"},
      {"accepted with materials", "done", "ok", "", "", "", 3, 2, "✓ прийнято з матеріалами (3)"},
      {"to discuss outranks acceptance", "done", "ok", "", "так", "", 0, 3, "✓ прийнято швидко"},
      {"handed in, waiting for its proof", "done", "", "так", "", "", 0, 1, "⏳ чекає здачі"},
      {"handed in, undecided", "done", "", "", "", "", 0, 1, "здано, на перевірці"},
      {"rejected but still waiting", nullptr, "no", "так", "", "", 0, 4, "✗ не прийнято"},
      {"rejected with a reason", nullptr, "no", "", "", "немає підпису", 0, 5,
       "✗ не прийнято: немає підпису"},
      {"waiting for its hand-in", nullptr, "", "так", "", "", 0, 4, "⏳ чекає здачі"},
      {"in work", "progress", "maybe", "", "", "", 5, 6, "в роботі"},
  };
  for (const Case& c : cases) {
    PTask t = task(1);
    // A null entry leaves the status as a fresh task has it, instead of assigning an empty string.
    if (c.status) t.status = QString(c.status);
    t.accepted = c.accepted;
    t.proof_need = c.proof;
    t.discuss = c.discuss;
    t.reject_reason = c.reason;
    t.subs = c.subs;
    EXPECT_EQ(ProtoRules::prk(t), c.rank) << c.what;
    EXPECT_EQ(ProtoRules::state(t), c.state) << c.what;
  }
}

TEST(ProtoRules, MissingNamesHaveTheirOwnWords) {
  PTask t = task(1);
  // The fallback words take the place of a name, so later sorting and grouping treat them like
  // one.
  EXPECT_EQ(ProtoRules::who(t), "Без виконавця");
  EXPECT_EQ(ProtoRules::grp(t), "Без групи");
  t.who = "Олена Іваненко";
  t.grp = "Офіс — Київ";
  EXPECT_EQ(ProtoRules::who(t), "Олена Іваненко");
  EXPECT_EQ(ProtoRules::grp(t), "Офіс — Київ");
}

TEST(ProtoRules, GroupsFollowTheHubThenCodePoints) {
  const ProtoRules r = rules({}, "2026-01-24", {}, {"Офіс", "Виробництво"});
  // The first two come in the hub's order. The rest go by code point, where І is U+0406, А U+0410,
  // Б U+0411 and Ґ U+0490, so Ґ lands last, unlike in the Ukrainian alphabet.
  EXPECT_EQ(r.order({"Бухгалтерія", "Виробництво", "Інженери", "Офіс", "Ґрунти", "Аналітика"}),
            QStringList({"Офіс", "Виробництво", "Інженери", "Аналітика", "Бухгалтерія", "Ґрунти"}));
  // No protocol: plain code-point order.
  const ProtoRules none(std::nullopt, "2026-01-24", today);
  EXPECT_EQ(none.order({"Бухгалтерія", "Інженери", "Їдальня", "Євроремонт"}),
            QStringList({"Євроремонт", "Інженери", "Їдальня", "Бухгалтерія"}));
  // The emoji below is stored as two UTF-16 units, the first being 0xD83D, which is less than
  // 0xFFFD; comparing units would reverse that result.
  EXPECT_TRUE(nork::codePointLess("я", "Ґ"));
  EXPECT_TRUE(nork::codePointLess("\uFFFD", "😀"));  // above U+FFFF, unlike UTF-16 order
}

TEST(ProtoRules, TasksSortByRankThenRow) {
  PTask inWork = task(1);
  PTask accepted = task(9);
  accepted.accepted = "ok";
  PTask handedIn = task(5);
  handedIn.status = "done";
  PTask handedInEarlier = task(2);
  handedInEarlier.status = "done";
  // Row 9 has rank 0, rows 5 and 2 have rank 1 and row 1 has rank 6; the tie is settled by row
  // number.
  EXPECT_EQ(rowsOf(ProtoRules::sorted({inWork, handedIn, accepted, handedInEarlier})),
            QList<qint64>({9, 2, 5, 1}));
}

TEST(ProtoRules, AHandInBelongsToTheSaturdayOnOrAfterItsFinish) {
  struct Case {
    const char* factEnd;
    const char* sat;
  };
  for (const Case& c : QList<Case>{{"2026-01-24", "2026-01-24"},     // a Saturday: its own
                                   {"2026-01-25", "2026-01-31"},     // a Sunday: six days on
                                   {"2026-01-30", "2026-01-31"}}) {  // a Friday: the next day
    PTask t = task(1);
    t.status = "done";
    t.fact_end = c.factEnd;
    const ProtoRules r = rules({t}, c.sat);
    EXPECT_EQ(r.satTalk(t), c.sat) << c.factEnd;
    EXPECT_EQ(rowsOf(r.L()), QList<qint64>{1}) << c.factEnd;
    // Seen from the Saturday after, the same hand-in is gone: it does not carry over.
    EXPECT_TRUE(rules({t}, r.add(c.sat, 7)).L().isEmpty()) << c.factEnd;
  }

  // To discuss and not done: every week, past or future.
  PTask talk = task(2);
  talk.discuss = "так";
  for (const char* sat : {"2025-11-01", "2026-01-24", "2026-06-06"})
    EXPECT_EQ(rowsOf(rules({talk}, sat).L()), QList<qint64>{2}) << sat;
  // Done, to discuss, without a finishing day: this week only.
  talk.status = "done";
  // Without a finishing day the Saturday is counted from today, not from the week being viewed,
  // which is why the 2026-01-31 view below is empty.
  EXPECT_EQ(rules({talk}).satTalk(talk), "2026-01-24");
  EXPECT_EQ(rowsOf(rules({talk}, "2026-01-24").L()), QList<qint64>{2});
  EXPECT_TRUE(rules({talk}, "2026-01-31").L().isEmpty());

  // Neither: in no week.
  PTask plain = task(3);
  // A finishing day alone is not a hand-in: this task is neither done nor marked for discussion.
  plain.fact_end = "2026-01-22";
  EXPECT_EQ(rules({plain}).satTalk(plain), "");
  EXPECT_TRUE(rules({plain}).L().isEmpty());
}

TEST(ProtoRules, PeopleArePlannedForWhileTheyHaveOpenWorkOrAHandInThisWeek) {
  const QList<PUser> users = {
      {1, "Олена", QString("Офіс")}, {2, "Петро", std::nullopt}, {3, "Ігор", {}}, {4, "Марія", {}}};
  PTask open = task(1, 1);
  PTask doneThisWeek = task(2, 2);
  doneThisWeek.status = "done";
  doneThisWeek.fact_end = "2026-01-22";
  PTask doneLastWeek = task(3, 3);
  doneLastWeek.status = "done";
  doneLastWeek.fact_end = "2026-01-15";
  PTask nobodys = task(4);
  // Петро has no open work but finished on 2026-01-22, inside this week. Ігор finished on
  // 2026-01-15, which belongs to Saturday 2026-01-17, Марія has no tasks, and the task without a
  // uid brings in nobody. The tasks are passed in reverse, so the result does not follow their
  // order.
  EXPECT_EQ(namesOf(rules({nobodys, doneLastWeek, doneThisWeek, open}, "2026-01-24", users).people()),
            QStringList({"Олена", "Петро"}));
}

TEST(ProtoRules, OpenTasksComeByPlannedEndWithUndatedOnesLast) {
  auto planned = [](qint64 row, const char* end) {
    PTask t = task(row, 1);
    t.plan_end = end;
    return t;
  };
  PTask goal = planned(5, "2026-01-01");
  goal.ongoing = "1";
  PTask done = planned(6, "2026-01-02");
  done.status = "done";
  const QList<PTask> tasks = {planned(1, "2026-02-06"), planned(2, ""), planned(3, "2026-01-30"), goal, done,
                              planned(4, "2026-02-06"), task(7, 2)};
  // Rows 1 and 4 share a day and come in row order. Row 2 needs its own handling, since an empty
  // end would sort before a date as text. Rows 5 (standing goal), 6 (done) and 7 (another person)
  // are left out.
  EXPECT_EQ(rowsOf(rules(tasks).openOf(1)), QList<qint64>({3, 1, 4, 2}));
}

TEST(ProtoRules, TheHorizonSplitsOpenWorkByMonthQuarterAndStandingGoals) {
  auto planned = [](qint64 row, const char* end, bool ongoing = false) {
    PTask t = task(row, 1);
    t.plan_end = end;
    if (ongoing) t.ongoing = "1";
    return t;
  };
  const QList<PTask> tasks = {
      planned(1, "2026-01-30"),        // the week's own end: none
      planned(2, "2026-01-31"),        // the month's last day
      planned(3, "2026-02-01"),        // the quarter
      planned(4, "2026-03-31"),        // the quarter's last day
      planned(5, "2026-04-01"),        // beyond: none
      planned(6, ""),                  // no end: none
      planned(7, "2025-12-01"),        // overdue: none
      planned(8, "2026-01-31", true),  // a standing goal, whatever its end
  };
  // The week ends on 2026-01-30, so the month list takes ends after that day up to 2026-01-31, and
  // the quarter list takes ends after the month's up to 2026-03-31. Both upper bounds are included
  // and the ranges do not overlap, so a dated task lands in one list at most.
  const nork::Horizon h = rules(tasks).horizon(1);
  EXPECT_EQ(rowsOf(h.m), QList<qint64>{2});
  EXPECT_EQ(rowsOf(h.q), QList<qint64>({3, 4}));
  EXPECT_EQ(rowsOf(h.g), QList<qint64>{8});

  // The week ends on the quarter's last month: nothing reaches the quarter list.
  const nork::Horizon march =
      rules({planned(1, "2026-03-30"), planned(2, "2026-03-31")}, "2026-03-21").horizon(1);
  // The week ends on 2026-03-27, while month and quarter both end on 2026-03-31, so the quarter's
  // range is empty.
  EXPECT_EQ(rowsOf(march.m), QList<qint64>({1, 2}));
  EXPECT_TRUE(march.q.isEmpty());
  // The week ends on the month's last day: the month list stays empty.
  const nork::Horizon july =
      rules({planned(1, "2026-07-31"), planned(2, "2026-08-31")}, "2026-07-25").horizon(1);
  // Row 1 ends with the week itself and so belongs to neither list; row 2 falls in the quarter
  // that ends on 2026-09-30.
  EXPECT_TRUE(july.m.isEmpty());
  EXPECT_EQ(rowsOf(july.q), QList<qint64>{2});
}

}  // namespace
