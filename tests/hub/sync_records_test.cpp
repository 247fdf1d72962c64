/*
 * Checks the JSON codecs for sync links, plans and pushed texts by encoding values, decoding them
 * again and comparing. Where the written form matters, the tests also look at the raw bytes. The
 * decoders are strict: one wrong entry makes the whole result empty instead of being skipped.
 * Links and plans differ on empty values: a link leaves out an absent optional text, while a plan
 * must carry all of its keys.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "core/json_codec.h"
#include "hub/sync_records.h"

namespace {

using nork::SyncInfo;

TEST(SyncRecords, LinksRoundTripWithAbsentExtrasLeftOut) {
  nork::SyncMap map;
  // The id is 2^53 + 1, the first whole number a double cannot hold; a codec that went through
  // double would give back 9007199254740992. The quarter second has an exact binary form, so the
  // times can be compared for equality.
  map.insert("a.txt", SyncInfo{9007199254740993LL, "Нарада", "2025-01-02", nork::fromRefSeconds(757000000.25),
                               std::nullopt, std::nullopt, std::nullopt});
  map.insert("b.txt", SyncInfo{2, "", "", nork::fromRefSeconds(0), "Синхрон", "2025-01-02 10:00:00", ""});
  const QByteArray bytes = nork::encodeSyncMap(map);
  EXPECT_EQ(nork::decodeSyncMap(bytes), map);

  const QJsonObject obj = QJsonDocument::fromJson(bytes).object();
  // QJsonObject gives its keys sorted, so this proves which keys were written, not their order in
  // the bytes.
  EXPECT_EQ(obj.value("a.txt").toObject().keys(), (QStringList{"at", "day", "id", "title"}));
  // The fallback "none" would show if the key were missing or not a string.
  EXPECT_EQ(obj.value("b.txt").toObject().value("audio").toString("none"), "");  // present though empty
  // Searched in the raw text, so no number conversion while reading can hide a lost digit.
  EXPECT_TRUE(bytes.contains(R"("id":9007199254740993)")) << bytes.constData();
  EXPECT_EQ(nork::decodeSyncMap(R"({"a.txt":{"id":1,"title":"","day":"","at":0}})")->value("a.txt").at,
            QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
  // Null optional texts read as absent.
  EXPECT_FALSE(nork::decodeSyncMap(R"({"a.txt":{"id":1,"title":"","day":"","at":0,"kind":null}})")
                   ->value("a.txt")
                   .kind);
}

TEST(SyncRecords, OneBadLinkFailsTheWholeMap) {
  // Each case breaks a readable link in one way: a required key missing, a wrong type, a
  // fractional id, or an array as the root. A null title fails, although a null optional text is
  // accepted.
  const QByteArray cases[] = {
      R"({"a.txt":{"id":1,"title":"","day":""}})",
      R"({"a.txt":{"title":"","day":"","at":0}})",
      R"({"a.txt":{"id":1,"day":"","at":0}})",
      R"({"a.txt":{"id":1,"title":"","at":0}})",
      R"({"a.txt":{"id":"1","title":"","day":"","at":0}})",
      R"({"a.txt":{"id":1.5,"title":"","day":"","at":0}})",
      R"({"a.txt":{"id":1,"title":null,"day":"","at":0}})",
      R"({"a.txt":{"id":1,"title":"","day":"","at":0,"audio":7}})",
      R"([{"id":1,"title":"","day":"","at":0}])",
  };
  for (const QByteArray& bytes : cases) EXPECT_FALSE(nork::decodeSyncMap(bytes)) << bytes.constData();
}

TEST(SyncRecords, PlansKeepEveryKeyAndNeedAllFive) {
  const QList<nork::PlanMeet> plans{{"ID-1", "2025-02-03", "10:00", "План", ""}};
  const QByteArray bytes = nork::encodePlans(plans);
  EXPECT_TRUE(bytes.contains(R"("note":"")")) << bytes.constData();
  const nork::PlanMeet odd{"ID-2", "2025-02-04", "09:30", "Нарада \"Бюджет\" — план\n\\", "Примітка"};
  // The exact bytes are compared, which fixes the key order. Quotes, line feed and backslash are
  // escaped; Cyrillic and the dash stay as plain UTF-8.
  EXPECT_EQ(
      nork::encodePlans({plans[0], odd}),
      QByteArray(R"([{"id":"ID-1","day":"2025-02-03","time":"10:00","title":"План","note":""},)"
                 R"({"id":"ID-2","day":"2025-02-04","time":"09:30","title":"Нарада \"Бюджет\" — план\n\\",)"
                 R"("note":"Примітка"}])"))
      << "the keys in the order a plan is read, the texts escaped";
  EXPECT_EQ(nork::decodePlans(nork::encodePlans({plans[0], odd})), QList<nork::PlanMeet>({plans[0], odd}));
  EXPECT_EQ(nork::encodePlans({}), "[]");
  EXPECT_EQ(nork::decodePlans(bytes), plans);
  EXPECT_EQ(nork::decodePlans("[]"), QList<nork::PlanMeet>{});
  // A missing note, a null note and an object as the root all fail; only an empty string stands
  // for no note.
  EXPECT_FALSE(nork::decodePlans(R"([{"id":"P","day":"d","time":"t","title":"x"}])"));
  EXPECT_FALSE(nork::decodePlans(R"([{"id":"P","day":"d","time":"t","title":"x","note":null}])"));
  EXPECT_FALSE(nork::decodePlans(R"({"id":"P"})"));
}

TEST(SyncRecords, PushedTextsByStem) {
  // The outer key is the stem, and the inner map goes from the name of a text to the text itself.
  const nork::PushedMap pushed{{"2025-01-02 10-00 — Нарада", {{"title", "Нарада"}, {"brief", "…"}}}};
  EXPECT_EQ(nork::decodePushed(nork::encodePushed(pushed)), pushed);
  EXPECT_FALSE(nork::decodePushed(R"({"a":{"title":1}})"));
  EXPECT_FALSE(nork::decodePushed(R"({"a":"title"})"));
}

}  // namespace
