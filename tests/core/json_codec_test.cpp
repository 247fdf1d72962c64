/*
 * Checks the helpers that write JSON values: compact output, optional keys, dates as seconds,
 * fresh ids and local time stamps. Each test compares with fixed numbers or text, and the date
 * test also converts back, so that a stored value keeps its meaning.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QRegularExpression>
#include <cmath>

#include "core/json_codec.h"

namespace {

TEST(JsonCodec, CompactAndOptionalsLeftOut) {
  QJsonObject o{{"id", "A"}, {"t", 1.5}};
  nork::putOptional(o, "text", std::optional<QString>());
  nork::putOptional(o, "kind", std::optional<QString>("task"));
  const QByteArray bytes = nork::compactJson(o);
  // No key or value here holds a blank, so any found would come from formatting.
  EXPECT_FALSE(bytes.contains(' '));
  EXPECT_FALSE(bytes.contains('\n'));
  EXPECT_FALSE(bytes.contains("text"));
  EXPECT_TRUE(bytes.contains(R"("kind":"task")"));
  EXPECT_EQ(nork::compactJson(QJsonArray{1, "a"}), R"([1,"a"])");
}

TEST(JsonCodec, DatesCountFrom2001InUtc) {
  const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
  EXPECT_DOUBLE_EQ(nork::toRefSeconds(ref), 0.0);
  const QDateTime later(QDate(2025, 3, 7), QTime(12, 5, 12, 250), Qt::UTC);
  const double s = nork::toRefSeconds(later);
  // From 2001-01-01 to 2025-03-07 are 8831 days, or 762998400 s; 12:05:12.250 adds 43512.25.
  EXPECT_DOUBLE_EQ(s, 763041912.25);
  EXPECT_EQ(nork::fromRefSeconds(s), later);
  // The same instant in local time gives the same number.
  EXPECT_DOUBLE_EQ(nork::toRefSeconds(later.toLocalTime()), s);
  // Numbers that name no date give an invalid QDateTime, including a finite one far out of range.
  EXPECT_FALSE(nork::fromRefSeconds(std::nan("")).isValid());
  EXPECT_FALSE(nork::fromRefSeconds(INFINITY).isValid());
  EXPECT_FALSE(nork::fromRefSeconds(1e300).isValid());
}

TEST(JsonCodec, IdsAreUpperCaseUuids) {
  const QString id = nork::newId();
  // The fixed 4 and the [89AB] are the version and variant digits of a random UUID.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                  .match(id)
                  .hasMatch())
      << id.toStdString();
  EXPECT_NE(id, nork::newId());
}

TEST(JsonCodec, StampsUseLocalTimeAndFixedDigits) {
  // TZ is Europe/Kiev in tests: UTC+2 in winter, UTC+3 in summer.
  const QDateTime winter(QDate(2025, 1, 5), QTime(7, 4, 9), Qt::UTC);
  EXPECT_EQ(nork::localStamp(winter, "yyyy-MM-dd HH-mm"), "2025-01-05 09-04");
  EXPECT_EQ(nork::localStamp(winter, "yyyyMMdd HHmmss"), "20250105 090409");
  const QDateTime summer(QDate(2025, 7, 5), QTime(22, 30, 0), Qt::UTC);
  // 22:30 UTC is 01:30 the next day in summer, so the date part has to move as well.
  EXPECT_EQ(nork::localStamp(summer, "yyyyMMdd-HHmmss"), "20250706-013000");
}

}  // namespace
