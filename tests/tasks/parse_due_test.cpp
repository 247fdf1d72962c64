/*
 * Checks how a free-text due becomes a date and how the helpers built on it judge, show and
 * default dues and people. Three patterns are tried in turn: year first, day first, then a day
 * with a month word. The current day is passed in, not read from the clock, so results stay fixed;
 * the stamp helpers likewise take the moment as an argument but answer in local time. An
 * unreadable due is an ordinary result, and each helper has its own answer to it.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>

#include "tasks/meet_item.h"
#include "tasks/parse_due.h"

namespace {

using nork::parseDue;

// Every date without a year falls in the year of this fixed day.
const QDate kToday(2025, 6, 10);
// Repeats the year of kToday for the expected dates below; the two must change together.
constexpr int Y = 2025;

// Turns a result into text, so that a failed check prints a date or "nothing" instead of raw
// bytes.
std::string show(const std::optional<QDate>& d) {
  return d ? d->toString(Qt::ISODate).toStdString() : std::string("nothing");
}

TEST(ParseDue, ReadsTheFirstDateByTheThreePatterns) {
  // The rows fix where one pattern gives way to the next. A year-first match with a bad part ends
  // the search: without that, 2026-02-40 could be read from its 26-02-40 as 26 February 2040. A
  // failed day-first match does go on to the month word. A day from 1 to 31 that is too big for
  // its month rolls over: 31.02.2026 is 3 days past 28 February, so 3 March.
  const struct {
    QString text;
    std::optional<QDate> day;
    const char* why;
  } cases[] = {
      // Year first.
      {"2026-03-15", QDate(2026, 3, 15), "year first, hyphens"},
      {"2026/3/5", QDate(2026, 3, 5), "year first, slashes, one-digit parts"},
      {"2026.03.05", QDate(2026, 3, 5), "year first, dots"},
      {"2026-13-01", std::nullopt, "year first matched, month out of range: day-first is not tried"},
      {"2026-02-40", std::nullopt, "year first matched, day out of range"},
      {"2026-02-31", QDate(2026, 3, 3), "year first rolls over like day first"},
      // Day first.
      {"15.03", QDate(Y, 3, 15), "no year: this year"},
      {"15.03.27", QDate(2027, 3, 15), "two-digit year"},
      {"15.03.00", QDate(2000, 3, 15), "two-digit year zero"},
      {"15/03/2027", QDate(2027, 3, 15), "four-digit year"},
      {"15.03.123", QDate(123, 3, 15), "a three-digit year stays three-digit"},
      {"15.03 2027", QDate(2027, 3, 15), "a space before the year is a separator too"},
      {"5 3", QDate(Y, 3, 5), "space as separator"},
      {"15 . / 03", QDate(Y, 3, 15), "a run of mixed separators"},
      {"до 15.03.2027", QDate(2027, 3, 15), "the date may stand anywhere"},
      {"31.02.2026", QDate(2026, 3, 3), "past the month's end rolls over"},
      {"29.02", QDate(Y, 3, 1), "29 February of a common year rolls over"},
      {"29.02.2024", QDate(2024, 2, 29), "leap year keeps 29 February"},
      {"32.01", std::nullopt, "day 32 fails day-first; the word pattern finds nothing"},
      {"00.05", std::nullopt, "day 0"},
      {"15.00", std::nullopt, "month 0"},
      {"32.01 або 15.03", std::nullopt, "only the first match of each pattern counts"},
      {"1-2 тижні", QDate(Y, 2, 1), "any two short numbers joined by a separator"},
      // Day and month word.
      {"за 2 дні, до 5 травня", std::nullopt, "the first number-and-word pair decides"},
      {"15 березня", QDate(Y, 3, 15), "genitive month"},
      {"15 БЕРЕЗНЯ", QDate(Y, 3, 15), "upper case"},
      {"1 березень", QDate(Y, 3, 1), "nominative month"},
      {"1 листопада", QDate(Y, 11, 1), "листоп is not лип"},
      {"1 липня", QDate(Y, 7, 1), "лип is not листоп"},
      {"5 вересня", QDate(Y, 9, 5), "верес is not берез"},
      {"12 груд.", QDate(Y, 12, 12), "a bare stem"},
      {"15 березня 2027", QDate(Y, 3, 15), "a year after the month word is not read"},
      {"31 лютого", QDate(Y, 3, 3), "the word pattern rolls over too"},
      {"32 березня", std::nullopt, "day 32 with a month word"},
      {"0 березня", std::nullopt, "day 0 with a month word"},
      {"15березня", std::nullopt, "the word needs a space before it"},
      {"15\u00A0березня", QDate(Y, 3, 15), "a no-break space is a space"},
      // Nothing to read.
      {"завтра", std::nullopt, "no relative words"},
      {"сьогодні", std::nullopt, "no relative words"},
      {"", std::nullopt, "empty"},
      {"після наради", std::nullopt, "no number"},
      // Digits of other scripts match the patterns but are not numbers.
      {"١٥.٠٣", std::nullopt, "Arabic-Indic day and month"},
      {"15.03.٢٧", QDate(Y, 3, 15), "a year that is not a number counts as this year"},
      {"٢٠٢٦-03-15", std::nullopt, "year first does not convert; day first meets the same digits"},
      // Word boundaries see every script: a Cyrillic letter joins the number.
      {"рік2026-03-15", QDate(2015, 3, 26), "no boundary after a letter: day first reads 26-03-15"},
      {"№2026-03-15", QDate(2026, 3, 15), "a sign is a boundary"},
  };
  for (const auto& c : cases) {
    // The text and the reason are printed on failure, because the line number is the same for all
    // rows.
    EXPECT_EQ(show(parseDue(c.text, kToday)), show(c.day)) << c.text.toStdString() << " — " << c.why;
  }
}

TEST(ParseDue, YearWithoutDigitsIsTodaysYearAtEachCall) {
  // The year comes from the day passed in at the call, so nothing may be kept from an earlier one.
  EXPECT_EQ(parseDue("15.03", QDate(2030, 1, 1)), QDate(2030, 3, 15));
  EXPECT_EQ(parseDue("15.03", QDate(2031, 12, 31)), QDate(2031, 3, 15));
  // A day already past is not moved to next year.
  EXPECT_EQ(parseDue("1 січня", QDate(2031, 12, 31)), QDate(2031, 1, 1));
}

// The mark must be exactly "(?)": a space inside or a missing bracket does not count. The phrases
// match in either case. Empty text is no gap here, so a caller that minds blanks has to test for
// them itself, as unclearWho does.
TEST(IsGap, VagueTexts) {
  const struct {
    QString text;
    bool gap;
  } cases[] = {
      {"Олена (?)", true},
      {"НЕ ВИЗНАЧЕНО", true},
      {"невідомо", true},
      {"не зрозуміло", true},
      {"незрозуміло", true},
      {"Не вказано", true},
      {"не названо", true},
      {"Не розпізнано", true},
      {"ім'я не прозвучало", true},
      {"Олена", false},
      {"( ?)", false},
      {"(?", false},
      {"", false},
      {"визначено", false},
  };
  for (const auto& c : cases) EXPECT_EQ(nork::isGap(c.text), c.gap) << c.text.toStdString();
}

TEST(DueHelpers, JudgeAndWriteDues) {
  // Made of blanks alone, this person is unclear without holding any of the vague phrases.
  const nork::MeetItem blank("task", true, "t", "", " \t ");
  const nork::MeetItem named("task", true, "t", "", "Олена", "15.03");
  const nork::MeetItem vague("task", true, "t", "", "Олена (?)", "після наради");
  EXPECT_TRUE(nork::unclearWho(blank));
  EXPECT_FALSE(nork::unclearWho(named));
  EXPECT_TRUE(nork::unclearWho(vague));
  EXPECT_FALSE(nork::unclearDue(named, kToday));
  EXPECT_TRUE(nork::unclearDue(vague, kToday));

  EXPECT_EQ(nork::dueText(QDate(2026, 3, 5)), "05.03.2026");
  EXPECT_EQ(nork::dueShown("2026-3-5", kToday), "05.03.2026");
  // Text that gives no date is shown as written, so the reader loses nothing. orDue below turns
  // the same kind of text into an empty due instead.
  EXPECT_EQ(nork::dueShown("після наради", kToday), "після наради");
  EXPECT_EQ(nork::orDue(std::nullopt, kToday), "");
  // Text around the date is dropped and the missing year filled in from kToday, giving the one
  // stored form.
  EXPECT_EQ(nork::orDue(QString("до 5 травня"), kToday), "05.05.2025");
  EXPECT_EQ(nork::orDue(QString("колись"), kToday), "");
  EXPECT_EQ(nork::orWho(std::nullopt), "");
  // A no-break space is trimmed like a blank or a tab.
  EXPECT_EQ(nork::orWho(QString("\t Олена \u00A0")), "Олена");
  EXPECT_EQ(nork::orWho(QString(" Олена\n")), "Олена\n");  // line breaks stay

  // A due falling today is not late yet; it becomes so the day after.
  EXPECT_FALSE(nork::overdue("10.06.2025", kToday));
  EXPECT_TRUE(nork::overdue("09.06.2025", kToday));
  EXPECT_FALSE(nork::overdue("11.06", kToday));
  // No date can be read, so there is nothing to be late for.
  EXPECT_FALSE(nork::overdue("колись", kToday));
}

TEST(DueHelpers, StampsUseLocalTime) {
  // Tests run with TZ=Europe/Kiev; 2025-06-10 06:05 UTC is 09:05 there.
  const QDateTime now(QDate(2025, 6, 10), QTime(6, 5), Qt::UTC);
  // The moment is given in UTC but printed as local time, so this check fails under another time
  // zone with a different offset.
  EXPECT_EQ(nork::stampNow(now), "10.06.2025 09:05");
  EXPECT_EQ(nork::defaultDue(now), "11.06.2025");
}

TEST(DueHelpers, DefaultDueAddsExactlyOneDayOfSeconds) {
  // Clocks go forward on 30 March 2025 at 03:00 in Kyiv: 24 hours after
  // 23:30 on the 29th is 00:30 on the 31st.
  const QDateTime evening(QDate(2025, 3, 29), QTime(23, 30), Qt::LocalTime);
  // A step of one calendar day would give the 30th. Adding 24 hours crosses the lost hour and
  // lands just after midnight on the 31st.
  EXPECT_EQ(nork::defaultDue(evening), "31.03.2025");
  const QDateTime morning(QDate(2025, 3, 29), QTime(9, 0), Qt::LocalTime);
  // The same step from 09:00 ends at 10:00 on the 30th, so the lost hour does not change the date.
  EXPECT_EQ(nork::defaultDue(morning), "30.03.2025");
}

}  // namespace
