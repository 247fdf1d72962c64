/*
 * Holds the text form of a day to exactly yyyy-MM-dd, both when parsed and when written.
 */
#include <gtest/gtest.h>

#include "core/days.h"

namespace {

TEST(Days, OnlyTheExactFormOfARealDayIsADay) {
  const struct {
    const char* text;
    QDate day;
  } cases[] = {
      {"2026-01-24", QDate(2026, 1, 24)},
      {"2024-02-29", QDate(2024, 2, 29)},
      {"2026-02-29", {}},
      {"2026-1-24", {}},
      {"2026-01-24 ", {}},
      {" 2026-01-24", {}},
      {"2026-01-24T10:00", {}},
      {"26-01-2024", {}},
      {"2026/01/24", {}},
      {"２０２６-01-24", {}},
      {"", {}},
      {"2026-13-01", {}},
  };
  for (const auto& c : cases) {
    // An invalid QDate in the table means the text must be refused: 29 February passes for 2024, a
    // leap year, but not for 2026.
    const std::optional<QDate> got = nork::parseDay(QString::fromUtf8(c.text));
    EXPECT_EQ(got.has_value(), c.day.isValid()) << c.text;
    if (got) {
      EXPECT_EQ(*got, c.day) << c.text;
    }
  }
  EXPECT_EQ(nork::dayText(QDate(2026, 3, 7)), "2026-03-07");
}

}  // namespace
