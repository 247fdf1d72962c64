/*
 * Checks how transcript paths become list rows and day groups: the label of a day, the split of a
 * stem into name and time, and the key that groups rows. Text that does not fit the expected form
 * is shown as it came, never dropped. Lengths are counted in visible characters, not code units,
 * and the stem split depends on that count.
 */
#include <gtest/gtest.h>

#include "core/graphemes.h"
#include "library/day_groups.h"

namespace {

using nork::RowParts;

// The current day is passed in, so the expected labels do not depend on the clock.
TEST(DayGroups, DayLabelNamesTodayYesterdayAndOtherDays) {
  struct Case {
    const char* day;
    QDate today;
    const char* label;
  };
  const QDate march14(2025, 3, 14);
  // Yesterday is found across a year boundary, and a future day gets a plain date. 2025-02-30
  // looks like a date but is not in the calendar, so it stays as typed.
  const Case cases[] = {
      {"2025-03-14", march14, "Сьогодні"},        {"2025-03-13", march14, "Вчора"},
      {"2025-03-04", march14, "04.03.2025"},      {"2025-03-15", march14, "15.03.2025"},
      {"2024-12-31", QDate(2025, 1, 1), "Вчора"}, {"", march14, "Без дати"},
      {"Нарада біл", march14, "Нарада біл"},      {"2025-02-30", march14, "2025-02-30"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(nork::dayLabel(QString::fromUtf8(c.day), c.today), QString::fromUtf8(c.label));
  }
}

TEST(DayGroups, RowPartsSplitsTheStemConvention) {
  struct Case {
    const char* path;
    RowParts parts;
  };
  // The part before the first separator must have 16 characters and three date pieces. "2025-0314
  // 10-30x" has 16 characters but only two date pieces, so the whole stem becomes the name.
  // "abcd-ef-gh ij-kl" passes: its date pieces are reversed and joined with dots, and the time
  // gets a colon.
  const Case cases[] = {
      {"/f/2025-03-14 10-30 — Нарада з відділом.txt", {"Нарада з відділом", "14.03.2025, 10:30"}},
      // The second separator stays inside the name.
      {"/f/2025-03-14 10-30 — Бюджет — друга частина.txt", {"Бюджет — друга частина", "14.03.2025, 10:30"}},
      {"/f/2025-03-14 10-30 — .txt", {"", "14.03.2025, 10:30"}},
      {"/f/2025-03-14 10-30 — v1.2 план.txt", {"v1.2 план", "14.03.2025, 10:30"}},
      {"/f/Нотатки без дати.txt", {"Нотатки без дати", ""}},
      // A seconds-precise stamp is not the 16-character day and time.
      {"/f/20250314 103000 — Імпорт.txt", {"20250314 103000 — Імпорт", ""}},
      // Only the count of date pieces decides, not whether they are numbers.
      {"/f/2025-0314 10-30x — Запис.txt", {"2025-0314 10-30x — Запис", ""}},
      {"/f/abcd-ef-gh ij-kl — Запис.txt", {"Запис", "gh.ef.abcd, ij:kl"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RowParts got = nork::rowParts(QString::fromUtf8(c.path));
    EXPECT_EQ(got.name, c.parts.name);
    EXPECT_EQ(got.when, c.parts.when);
  }
}

TEST(DayGroups, CharactersAreWhatAPersonSees) {
  // "й" written as и + combining breve: two code units, one character.
  const QString shortI = QString::fromUtf8("и\u0306");
  EXPECT_EQ(nork::graphemeCount(shortI.repeated(3)), 3);
  EXPECT_EQ(nork::leftGraphemes(shortI + "ab", 1), shortI);
  EXPECT_EQ(nork::rightGraphemes("ab" + shortI, 2), "b" + shortI);
  EXPECT_EQ(nork::leftGraphemes("abc", 10), "abc");
  EXPECT_EQ(nork::rightGraphemes("abc", 10), "abc");
  EXPECT_EQ(nork::graphemeCount("2025-03-14 10-30"), 16);
  // A line break of two code units is one character; other control characters one each.
  EXPECT_EQ(nork::graphemeCount("a\r\nb"), 3);
  EXPECT_EQ(nork::rightGraphemes("a\r\n", 1), "\r\n");
  EXPECT_EQ(nork::graphemeCount("a\tb"), 3);

  // The stamp takes 17 code units but 16 visible characters. Counting code units would reject it
  // and leave the time empty.
  const QString stem = "2025-03-14 1" + shortI + "-30 — Запис";
  EXPECT_EQ(nork::rowParts("/f/" + stem + ".txt").when, "14.03.2025, 1" + shortI + ":30");
}

// The key is the state text followed directly by the day. The first flag selects the pair of
// wordings, the second which of the two applies.
TEST(DayGroups, KeyJoinsTheHubStateOfTheWorkspaceAndTheDay) {
  EXPECT_EQ(nork::dayGroupKey(false, true, "2025-03-14"), QString::fromUtf8("Внесено в НОРК2025-03-14"));
  EXPECT_EQ(nork::dayGroupKey(false, false, "2025-03-14"), QString::fromUtf8("Не внесено в НОРК2025-03-14"));
  EXPECT_EQ(nork::dayGroupKey(true, true, "2025-03-14"), QString::fromUtf8("На сервері2025-03-14"));
  EXPECT_EQ(nork::dayGroupKey(true, false, "2025-03-14"), QString::fromUtf8("Передається2025-03-14"));
  // The day is the first ten characters of the stem; a shorter text comes back whole.
  EXPECT_EQ(nork::dayText("2025-03-14 10-30 — x"), "2025-03-14");
  EXPECT_EQ(nork::dayText("abc"), "abc");
}

}  // namespace
