/*
 * Checks the strict reading of JSON values: whole numbers that fit their type, and object fields
 * that are optional or required. JsonFields gathers failures, so a caller reads its fields first
 * and asks ok() afterwards.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/json_decode.h"

namespace {

// Goes through the parser, so the value is held just as one read from a file would be.
QJsonValue number(const char* text) {
  return QJsonDocument::fromJson(QByteArray(R"({"n":)") + text + "}").object().value("n");
}

TEST(JsonDecode, IntegersComeFromWholeNumbersThatFit) {
  struct Case {
    const char* json;
    std::optional<qint64> integer;
    std::optional<quint32> color;
  };
  // 4294967295 is the largest quint32, so one more still fits the integer but not the colour.
  // 9007199254740993 is 2^53 + 1, which a double can't hold: it would come back as ...992.
  const Case cases[] = {
      {"5", 5, 5u},
      {"5.0", 5, 5u},
      {"5e0", 5, 5u},
      {"0", 0, 0u},
      {"-1", -1, std::nullopt},
      {"5.5", std::nullopt, std::nullopt},
      {"4294967295", 4294967295LL, 4294967295u},
      {"4294967296", 4294967296LL, std::nullopt},
      {"9007199254740993", 9007199254740993LL, std::nullopt},
      {"1e300", std::nullopt, std::nullopt},
      {R"("5")", std::nullopt, std::nullopt},
      {"true", std::nullopt, std::nullopt},
      {"null", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nork::asInteger(number(c.json)), c.integer) << c.json;
    EXPECT_EQ(nork::asUInt32(number(c.json)), c.color) << c.json;
  }
}

TEST(JsonDecode, OptionalKeysTakeNullAsAbsentButNotAWrongType) {
  const auto obj = QJsonDocument::fromJson(R"({"a":null,"b":"x","c":3})").object();
  nork::JsonFields f(obj);
  EXPECT_EQ(f.maybe("a", nork::asText), std::nullopt);
  EXPECT_EQ(f.maybe("missing", nork::asText), std::nullopt);
  EXPECT_EQ(f.maybe("b", nork::asText), QString("x"));
  EXPECT_TRUE(f.ok());
  f.maybe("c", nork::asText);
  EXPECT_FALSE(f.ok());

  // A fresh reader, since f has already failed; here null alone must fail a required key.
  nork::JsonFields required(obj);
  required.need("a", nork::asText);
  EXPECT_FALSE(required.ok());
}

}  // namespace
