/*
 * Checks how a version text becomes a list of numbers and how two versions compare by such lists.
 */
#include <gtest/gtest.h>

#include "updater/version.h"

namespace nork {
namespace {

TEST(Version, NumericForm) {
  // Empty parts drop out, so "1..7." gives 1 and 7. A part that is not wholly an ASCII number, or
  // does not fit 64 bits, counts as 0, while a leading sign is read as part of the number.
  const struct {
    QString text;
    QList<qint64> numbers;
  } cases[] = {
      {"1.7", {1, 7}},
      {"1..7.", {1, 7}},
      {".1.7", {1, 7}},
      {"", {}},
      {"...", {}},
      {"1.8-beta", {1, 0}},
      {"1.b8", {1, 0}},
      {"1. 8", {1, 0}},
      {"1.8 ", {1, 0}},
      {"+2.1", {2, 1}},
      {"-1", {-1}},
      {"1.+", {1, 0}},
      {"1.-", {1, 0}},
      {"1.٣", {1, 0}},  // a digit, but not an ASCII one
      {"1.99999999999999999999999", {1, 0}},
      {"2.010", {2, 10}},
  };
  for (const auto& c : cases) EXPECT_EQ(norkVerT(c.text), c.numbers) << c.text.toStdString();
}

TEST(Version, Newer) {
  // Parts compare as numbers, 10 above 7, and missing ones count as 0. So 1.8-beta, read as 1.0,
  // is not newer than 1.7.
  const struct {
    QString a;
    QString b;
    bool newer;
  } cases[] = {
      {"1.8", "1.7", true},    {"1.10", "1.7", true},   {"2", "1.7", true},
      {"1.7.1", "1.7", true},  {"1.7", "1.7", false},   {"1.7.0", "1.7", false},
      {"1.7", "1.7.0", false}, {"1.7", "1.7.1", false}, {"1.8-beta", "1.7", false},
      {"1..7", "1.7", false},  {"1.7", "1.-1", true},   {"", "1.7", false},
      {"0.0.1", "", true},     {"1.6", "1.7", false},   {"1.7.0.0.1", "1.7", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(norkNewer(c.a, c.b), c.newer) << c.a.toStdString() << " than " << c.b.toStdString();
}

}  // namespace
}  // namespace nork
