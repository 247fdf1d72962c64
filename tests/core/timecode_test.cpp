/*
 * Runs a table of second counts through nork::timecode, pinning that fractions are cut off, hours
 * appear from 3600 up, and infinity gives "0:00"; 3599.9 stays "59:59".
 */
#include <gtest/gtest.h>

#include <limits>

#include "core/timecode.h"

namespace {

TEST(Timecode, MinutesThenHours) {
  const struct {
    double seconds;
    const char* text;
  } cases[] = {
      {0, "0:00"},       {59.99, "0:59"},     {65, "1:05"},
      {750, "12:30"},    {3599.9, "59:59"},   {3600, "1:00:00"},
      {3725, "1:02:05"}, {36000, "10:00:00"}, {std::numeric_limits<double>::infinity(), "0:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(nork::timecode(c.seconds).toStdString(), c.text) << c.seconds;
}

}  // namespace
