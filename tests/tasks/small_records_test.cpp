/*
 * Checks that small records survive being written as JSON and read back, and that their decoders
 * refuse a list with a malformed entry instead of repairing it. Chat lines, planned meetings and
 * attachments go through an encode and decode pair; search hits are just compared in memory. The
 * tests share no state and need no hub or model.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ai/chat_line.h"
#include "hub/sync_records.h"
#include "library/attachments.h"
#include "model/search.h"

namespace {

using nork::Attachment;
using nork::ChatLine;
using nork::Hit;
using nork::PlanMeet;

TEST(ChatLine, KeepsItsIdThroughAFile) {
  const ChatLine q(true, "Що вирішили?");
  const ChatLine a(false, "Перенести");
  const QByteArray bytes = nork::encodeChatLines({q, a});
  const QJsonObject first = QJsonDocument::fromJson(bytes).array()[0].toObject();
  EXPECT_EQ(first.keys(), (QStringList{"id", "mine", "text"}));
  // Ids are written in upper case without braces, whereas QUuid itself prints lower case. Reading
  // back still gives an equal id, because a QUuid compares by value.
  EXPECT_EQ(first["id"].toString(), q.id.toString(QUuid::WithoutBraces).toUpper());

  const auto back = nork::decodeChatLines(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2);
  EXPECT_EQ((*back)[0].id, q.id);
  EXPECT_TRUE((*back)[0].mine);
  EXPECT_EQ((*back)[1].text, "Перенести");
}

// Just the bare form with hyphens is accepted, in lower case too, and the all-zero id counts as
// valid. Braces are refused although QUuid's own parser takes them, and `mine` must be a real
// boolean, so 1 does not pass.
TEST(ChatLine, IdMustBeAUuid) {
  const struct {
    const char* json;
    bool reads;
  } cases[] = {
      {R"([{"id":"6f1c2e7a-0b3d-4c5e-9f60-7a8b9c0d1e2f","mine":true,"text":"x"}])", true},
      {R"([{"id":"00000000-0000-0000-0000-000000000000","mine":true,"text":"x"}])", true},
      {R"([{"id":"{6f1c2e7a-0b3d-4c5e-9f60-7a8b9c0d1e2f}","mine":true,"text":"x"}])", false},
      {R"([{"id":"line-1","mine":true,"text":"x"}])", false},
      {R"([{"id":"6f1c2e7a-0b3d-4c5e-9f60-7a8b9c0d1e2f","mine":1,"text":"x"}])", false},
      {R"([{"id":"6f1c2e7a-0b3d-4c5e-9f60-7a8b9c0d1e2f","text":"x"}])", false},
  };
  for (const auto& c : cases) EXPECT_EQ(nork::decodeChatLines(c.json).has_value(), c.reads) << c.json;
}

TEST(PlanMeet, EqualOnlyWhenEveryFieldIs) {
  const PlanMeet p{"1", "2025-06-10", "10:00", "Нарада", "зал"};
  PlanMeet q = p;
  EXPECT_EQ(p, q);
  // One differing field is enough. Both records keep the id "1", and the list read back still
  // holds the two of them, so decoding does not merge equal ids.
  q.note = "кабінет";
  EXPECT_NE(p, q);
  const auto back = nork::decodePlans(nork::encodePlans({p, q}));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, (QList<PlanMeet>{p, q}));
  // The note is missing here, and it is a required key: the whole list is refused.
  EXPECT_FALSE(nork::decodePlans(R"([{"id":"1","day":"d","time":"t","title":"x"}])"));
}

TEST(Attachment, OptionalFieldsStayOutAndReadBackAbsent) {
  const Attachment file("план.pdf");
  Attachment link("Сайт", QString("https://example.org"), QString("T1"), 61.5);
  link.id = "L";
  const QByteArray bytes = nork::encodeAttachments({file, link});
  const QJsonArray array = QJsonDocument::fromJson(bytes).array();
  // Absent fields leave no key behind, not even a null one.
  EXPECT_EQ(array[0].toObject().keys(), (QStringList{"id", "name"}));
  EXPECT_EQ(array[1].toObject().keys(), (QStringList{"at", "id", "name", "task", "url"}));

  const auto back = nork::decodeAttachments(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ((*back)[0].id, file.id);
  EXPECT_FALSE((*back)[0].url || (*back)[0].task || (*back)[0].at);
  EXPECT_EQ((*back)[1].url, "https://example.org");
  EXPECT_EQ((*back)[1].task, "T1");
  // 61.5 has an exact binary form, so comparing for equality after the trip through text is sound.
  EXPECT_EQ((*back)[1].at, 61.5);

  // For an optional field null means absent, but a value of the wrong type, such as "5" for `at`,
  // fails the list just like a missing id or name.
  EXPECT_TRUE(nork::decodeAttachments(R"([{"id":"a","name":"n","url":null}])"));
  EXPECT_FALSE(nork::decodeAttachments(R"([{"name":"n"}])"));
  EXPECT_FALSE(nork::decodeAttachments(R"([{"id":"a"}])"));
  EXPECT_FALSE(nork::decodeAttachments(R"([{"id":"a","name":"n","at":"5"}])"));
}

// Two hits built from the same arguments get different ids, so an id can't be used to find equal
// hits.
TEST(Hit, EveryHitIsNew) {
  const Hit a("/f/m.txt", "Задачі", "текст", nork::MeetingTab::split, QString("T1"));
  const Hit b("/f/m.txt", "Задачі", "текст", nork::MeetingTab::split, QString("T1"));
  EXPECT_NE(a.id, b.id);
  EXPECT_EQ(a.task, "T1");
  EXPECT_FALSE(Hit("/f/m.txt", "Опис", "x", nork::MeetingTab::shortDescription).task);
}

}  // namespace
