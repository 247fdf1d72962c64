// Hub replies decode strictly, and the derived display values of a meeting.
#include <gtest/gtest.h>

#include <QJsonArray>

#include "hub/hub_records.h"

namespace nork {
namespace {

// Sets only what `when` shows; the other fields keep their defaults.
Meeting meetingOn(const QString& day, std::optional<QString> from, std::optional<QString> to) {
  Meeting m;
  m.day = day;
  m.t_from = std::move(from);
  m.t_to = std::move(to);
  return m;
}

TEST(HubRecords, WhenShowsDayFirstAndTheTimesThatAreThere) {
  struct Case {
    Meeting meeting;
    const char* shown;
  };
  // The day is turned round only when it splits into three parts, with empty ones skipped:
  // "2025--03-07" still gives 07.03.2025, while "2025-03" is shown as it stands. Digits are not
  // padded, so 2025-3-7 becomes 7.3.2025. An empty time counts as absent, and the dash appears
  // only between two times.
  const QList<Case> cases = {
      {meetingOn("2025-03-07", "10:00", "12:00"), "07.03.2025, 10:00–12:00"},
      {meetingOn("2025-03-07", std::nullopt, std::nullopt), "07.03.2025"},
      {meetingOn("2025-3-7", std::nullopt, "12:00"), "7.3.2025, 12:00"},
      {meetingOn("2025-3-7", "", "12:00"), "7.3.2025, 12:00"},
      {meetingOn("2025-03-07", "09:30", ""), "07.03.2025, 09:30"},
      {meetingOn("2025--03-07", std::nullopt, std::nullopt), "07.03.2025"},
      {meetingOn("наступного тижня", "10:00", std::nullopt), "наступного тижня, 10:00"},
      {meetingOn("2025-03", std::nullopt, std::nullopt), "2025-03"},
      {meetingOn("", std::nullopt, std::nullopt), ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.meeting.when().toStdString(), c.shown) << c.meeting.day.toStdString();
}

TEST(HubRecords, FilledWhenAnyTextMeasureIsAboveZero) {
  Meeting m;
  EXPECT_FALSE(m.filled());
  // Measures that are present but zero are still not text; one above zero is enough, as the
  // transcript shows below.
  m.brief = 0;
  m.problems = 0;
  EXPECT_FALSE(m.filled());
  m.transcript = 3;
  EXPECT_TRUE(m.filled());
}

TEST(HubRecords, DecodesAMeetingListWithEveryField) {
  // The first meeting has every field, a null t_to and an unknown "extra"; the second has just id
  // and day. Members the decoder does not know, such as the "role" of a person, are passed over
  // and do not fail the list.
  const QByteArray reply = R"({
    "meetings": [
      {"id": 12, "day": "2025-03-07", "t_from": "10:00", "t_to": null, "kind": "Нарада",
       "title": "Планування", "topic": "Склад", "brief": 1, "details": 0, "transcript": 2,
       "problems": 0, "updated": "2025-03-07 12:00:01", "key": "2025-03-07 10-00 — Запис", "audio": "a.m4a",
       "extra": {"not": "read"}},
      {"id": 13, "day": "2025-03-08"}
    ],
    "people": [{"id": 3, "name": "Оля"}, {"id": 4, "name": "Іван", "role": "x"}]
  })";
  const auto list = HubList::decode(reply);
  ASSERT_TRUE(list);
  ASSERT_EQ(list->meetings.size(), 2);
  const Meeting& m = list->meetings[0];
  EXPECT_EQ(m.id, 12);
  EXPECT_EQ(m.t_from, "10:00");
  EXPECT_FALSE(m.t_to);  // null counts as absent
  EXPECT_EQ(m.kind, "Нарада");
  EXPECT_EQ(m.key, "2025-03-07 10-00 — Запис");
  EXPECT_EQ(m.audio, "a.m4a");
  EXPECT_EQ(m.updated, "2025-03-07 12:00:01");
  EXPECT_TRUE(m.filled());
  const Meeting& bare = list->meetings[1];
  // Six optionals are tested for presence at once, so an empty string or a zero put in place of an
  // absent member would fail here too.
  EXPECT_FALSE(bare.title || bare.kind || bare.brief || bare.updated || bare.key || bare.audio);
  EXPECT_FALSE(bare.filled());
  ASSERT_EQ(list->people.size(), 2);
  EXPECT_EQ(list->people[1].id, 4);
  EXPECT_EQ(list->people[1].name, "Іван");
}

TEST(HubRecords, OneBadMemberFailsTheWholeList) {
  // Each JSON object below has one flaw and is otherwise well formed, so a failure points at the
  // rule it breaks. Wrong types are never converted: "1" is no id, 1.5 is not rounded, and a kind
  // of 5 spoils the list even though kind may be left out.
  const QList<QByteArray> bad = {
      R"({"meetings": []})",                                                // no people
      R"({"people": []})",                                                  // no meetings
      R"({"meetings": [{"id": 1}], "people": []})",                         // meeting without day
      R"({"meetings": [{"id": "1", "day": "2025-01-01"}], "people": []})",  // id as text
      R"({"meetings": [{"id": 1.5, "day": "2025-01-01"}], "people": []})",  // id not whole
      R"({"meetings": [{"id": 1, "day": "2025-01-01", "kind": 5}], "people": []})",
      R"({"meetings": [{"id": 1, "day": "2025-01-01", "brief": "2"}], "people": []})",
      R"({"meetings": [], "people": [{"id": 3}]})",
      R"({"meetings": [], "people": [3]})",
      R"({"meetings": {}, "people": []})",
      R"({"meetings": [], "people": null})",
      R"([])",
      "<html>",
      "",
  };
  for (const QByteArray& bytes : bad) EXPECT_FALSE(HubList::decode(bytes)) << bytes.toStdString();
  // The counterpart to the cases above: both members must be there, but both may be empty.
  EXPECT_TRUE(HubList::decode(R"({"meetings": [], "people": []})"));
}

// The meeting of a "nork_meeting" or "nork_meeting_get" reply: its texts in
// full; one member of the wrong type fails the whole reply.
TEST(HubRecords, AMeetingReplyIsReadWholeOrNotAtAll) {
  // This reply carries the texts themselves, where the listing has numbers under the same names:
  // "transcript" is 2 in a list and a string here.
  const auto full = HubMeeting::fromReply(
      R"({"meeting": {"id": 7, "title": "Нарада — план", "day": "2025-03-07", "kind": "Нарада",)"
      R"( "updated": "12", "audio": "запис 1.m4a", "transcript": "текст", "notes": "", "brief": null,)"
      R"( "task_row": [1, 2], "people": [3]}})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->id, 7);
  EXPECT_EQ(full->title, "Нарада — план");
  EXPECT_EQ(full->day, "2025-03-07");
  EXPECT_EQ(full->kind, "Нарада");
  EXPECT_EQ(full->updated, "12");
  EXPECT_EQ(full->audio, "запис 1.m4a");
  // A null text leaves no entry, while an empty one is kept as an empty entry, so "brief" is
  // missing and "notes" is there. Members that are not texts, such as task_row and people, stay
  // out of the map.
  EXPECT_EQ(full->texts, (QMap<QString, QString>{{"transcript", "текст"}, {"notes", ""}}));

  const QList<QByteArray> bad = {
      R"({"meeting": {"title": 5}})",     // a title that is no text
      R"({"meeting": {"brief": 3}})",     // a measure where the text belongs
      R"({"meeting": {"id": "7"}})",      // an id as text
      R"({"meeting": {"id": 7.5}})",      // an id not whole
      R"({"meeting": {"updated": 12}})",  // a stamp as a number
      R"({"meeting": [{"id": 7}]})",      // a list, not a meeting
      R"({"meeting": null})",
      R"({"id": 7})",
      R"([])",
      "<html>",
      "",
  };
  for (const QByteArray& bytes : bad) EXPECT_FALSE(HubMeeting::fromReply(bytes)) << bytes.toStdString();
  // Every member of the meeting may be absent; only the "meeting" object itself is required.
  EXPECT_TRUE(HubMeeting::fromReply(R"({"meeting": {}})"));
}

TEST(HubRecords, AHubIdIsAWholeNumberAndGoesOutAsOne) {
  // The fallback turns a failed decode into an ordinary mismatch, so the test fails without
  // reading an empty optional.
  EXPECT_EQ(HubId::decode(R"({"id": 41})").value_or(HubId{}).id, 41);
  // In turn: a number as text, a fraction, a missing id, a list and no bytes. None of them may
  // yield an id.
  for (const QByteArray& bytes : QList<QByteArray>{R"({"id": "41"})", R"({"id": 4.1})", R"({})", "[41]", ""})
    EXPECT_FALSE(HubId::decode(bytes)) << bytes.toStdString();
  EXPECT_EQ(HubId{41}.toJson(), (QJsonObject{{"id", 41}}));
}

// What a push sends: the texts only when they hold something, the rows always.
TEST(HubRecords, SentRecordsWriteTheHubsKeys) {
  // The values are given by position, so they must follow the order of the fields: key, day, start
  // time, title, kind.
  const RecordBody record{"2025-03-07 14-30 — Нарада", "2025-03-07", "14:30", "Нарада", "Планування"};
  EXPECT_EQ(record.toJson(), (QJsonObject{{"key", "2025-03-07 14-30 — Нарада"},
                                          {"day", "2025-03-07"},
                                          {"t_from", "14:30"},
                                          {"title", "Нарада"},
                                          {"kind", "Планування"}}));
  MeetingPush push;
  push.id = 7;
  push.title = "Нарада";
  push.kind = "Планування";
  // With no rows and no texts set, task_row still goes out as an empty list and no text key
  // appears at all.
  EXPECT_EQ(
      push.toJson(),
      (QJsonObject{{"id", 7}, {"title", "Нарада"}, {"kind", "Планування"}, {"task_row", QJsonArray{}}}));
  push.task_row = {500, 501};
  // Three texts go in and two come out: the empty brief is dropped, and the others become members
  // beside the title, not a nested object.
  push.texts = {{"transcript", "текст"}, {"brief", ""}, {"notes", "нотатки"}};
  EXPECT_EQ(push.toJson(), (QJsonObject{{"id", 7},
                                        {"title", "Нарада"},
                                        {"kind", "Планування"},
                                        {"task_row", QJsonArray{500, 501}},
                                        {"transcript", "текст"},
                                        {"notes", "нотатки"}}));
}

TEST(HubRecords, DraftHasEveryFieldOptional) {
  const auto empty = Draft::decode("{}");
  ASSERT_TRUE(empty);
  // Absent members stay unset, so a caller can tell a field that was not given from an empty one.
  EXPECT_FALSE(empty->meeting_id || empty->title || empty->people || empty->guests);

  const auto full = Draft::decode(
      R"({"meeting_id": 9, "reason": "той самий день", "title": "Т", "kind": "Виїзд", "topic": "t",
          "todo": "d", "place": "Київ", "guests": "Петро", "people": [3, 4]})");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->meeting_id, 9);
  EXPECT_EQ(full->place, "Київ");
  EXPECT_EQ(full->people, (QList<qint64>{3, 4}));

  // One person id given as text rejects the whole draft; the result is not a shortened list
  // holding just the 3.
  EXPECT_FALSE(Draft::decode(R"({"people": [3, "4"]})"));
  EXPECT_FALSE(Draft::decode(R"({"meeting_id": "9"})"));
  EXPECT_FALSE(Draft::decode(R"({"title": ["x"]})"));
}

}  // namespace
}  // namespace nork
