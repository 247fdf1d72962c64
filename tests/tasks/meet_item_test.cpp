/*
 * Checks the item type, its JSON form and the titles and colours of task states. Encoding leaves
 * out optional fields that are not set, and decoding accepts them as missing or null. Decoding is
 * all or nothing: one item with a missing required key or a wrong type makes the whole list
 * unreadable, so no partly read list can be saved back over the file. Hand-built JSON is used
 * where encodeItems could not produce the input.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "tasks/meet_item.h"
#include "tasks/task_states.h"

namespace {

using nork::MeetItem;

// A minimal stored item: the eight required keys.
QJsonObject requiredOnly() {
  return QJsonObject{{"id", "A1"},   {"kind", "task"}, {"formed", true}, {"title", "Звіт"},
                     {"detail", ""}, {"who", "Олена"}, {"due", "15.03"}, {"source", "auto"}};
}

// Wraps one object in a list, since decodeItems accepts nothing but a list at the top.
QByteArray fileOf(const QJsonObject& o) {
  return QJsonDocument(QJsonArray{o}).toJson();
}

TEST(MeetItem, BuiltInCodeGetsItsDefaults) {
  const MeetItem a("task", true, "Звіт", "Підготувати");
  const MeetItem b("task", true, "Звіт", "Підготувати");
  EXPECT_EQ(a.who, "");
  EXPECT_EQ(a.due, "");
  EXPECT_EQ(a.source, "mark");
  EXPECT_FALSE(a.t || a.done || a.status || a.comments || a.history || a.hubRow || a.hubSub || a.problem ||
               a.also || a.merged);
  // The id is a UUID in capitals without braces. The anchors at both ends rule out extra
  // characters.
  EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                  .match(a.id)
                  .hasMatch())
      << a.id.toStdString();
  EXPECT_NE(a.id, b.id);
}

// A status that is present wins over done, even one outside the known states: "archived" comes
// back as it is. Without a status, done true gives "done", and false or unset gives "new".
TEST(MeetItem, StateFollowsStatusThenDone) {
  const struct {
    std::optional<QString> status;
    std::optional<bool> done;
    QString state;
  } cases[] = {
      {std::nullopt, true, "done"},        {std::nullopt, false, "new"},
      {std::nullopt, std::nullopt, "new"}, {QString("blocked"), true, "blocked"},
      {QString("new"), true, "new"},       {QString("archived"), std::nullopt, "archived"},
  };
  for (const auto& c : cases) {
    MeetItem m;
    m.status = c.status;
    m.done = c.done;
    EXPECT_EQ(m.state(), c.state) << c.state.toStdString();
  }
}

TEST(MeetItem, SolvesIgnoresBlanksAndCaseButNotLineBreaks) {
  MeetItem m;
  m.problem = "Склад";
  // The padding is on the stored side here and on the asked side in the СКЛАД check, so both have
  // to be trimmed and compared without case.
  m.also = QStringList{"  Затримка Постачання\t"};
  EXPECT_TRUE(m.solves("затримка постачання"));
  EXPECT_TRUE(m.solves(" СКЛАД "));
  EXPECT_FALSE(m.solves("затримка постачання\n"));
  EXPECT_FALSE(m.solves("Бюджет"));
  // An item with no problem set must not match an empty title, or it would seem to solve a
  // nameless problem.
  EXPECT_FALSE(MeetItem{}.solves(""));
}

TEST(MeetItem, EveryFieldRoundTripsAndAbsentOnesStayOut) {
  MeetItem full("question", true, "Хто \"веде\" / проєкт?", "Рядок\nдругий", "Іван", "01.04.2026", "chat");
  full.id = "X";
  full.t = 12.75;
  // False here and the empty list in also are values, not absences. They must be written out and
  // read back as set.
  full.done = false;
  full.status = "progress";
  full.comments = QStringList{"01.03.2026 10:00 · перший"};
  full.history = QStringList{"02.03.2026 11:00 · нове", "01.03.2026 10:00 · старе"};
  full.hubRow = 4021;
  full.hubSub = "Наради";
  full.problem = "Склад";
  full.also = QStringList{};
  full.merged = QStringList{"a", "b"};
  MeetItem bare("task", false, "", "");
  bare.id = "Y";

  const QByteArray bytes = nork::encodeItems({full, bare});
  // The detail holds a line break, which has to be escaped as two characters; a raw one would
  // break the single-line form.
  EXPECT_FALSE(bytes.contains('\n'));
  EXPECT_FALSE(bytes.contains("null"));
  const QJsonArray array = QJsonDocument::fromJson(bytes).array();
  // 18 keys are the 8 required ones plus the 10 optional ones, all set on the first item.
  EXPECT_EQ(array[0].toObject().keys().size(), 18);
  // QJsonObject gives its keys in sorted order, so this list is alphabetical and says nothing
  // about the order of the fields.
  EXPECT_EQ(array[1].toObject().keys(),
            (QStringList{"detail", "due", "formed", "id", "kind", "source", "title", "who"}));
  // The character after the digits is checked as well, so that 4021.0 or a longer number would
  // fail. Which of the two it is depends on whether the key comes last.
  EXPECT_TRUE(bytes.contains("\"hubRow\":4021,") || bytes.contains("\"hubRow\":4021}"));

  const auto back = nork::decodeItems(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->size(), 2);
  EXPECT_EQ((*back)[0], full);
  EXPECT_EQ((*back)[1], bare);
  EXPECT_EQ(nork::encodeItems({}), "[]");
}

TEST(MeetItem, NullIsAbsentAndUnknownKeysAreIgnored) {
  QJsonObject o = requiredOnly();
  for (const char* key :
       {"t", "done", "status", "comments", "history", "hubRow", "hubSub", "problem", "also", "merged"})
    o.insert(key, QJsonValue::Null);
  o.insert("colour", "red");
  const auto items = nork::decodeItems(fileOf(o));
  ASSERT_TRUE(items);
  ASSERT_EQ(items->size(), 1);
  const MeetItem& m = items->front();
  EXPECT_EQ(m.id, "A1");
  EXPECT_EQ(m.source, "auto");
  EXPECT_FALSE(m.t || m.done || m.status || m.comments || m.history || m.hubRow || m.hubSub || m.problem ||
               m.also || m.merged);
}

// Judges the value, not the spelling: 12.0 and 1.2e3 are whole and read as 12 and 1200. 12.5,
// text, a boolean or a list fails the file, and so does 1e300, which is beyond the range of
// qint64.
TEST(MeetItem, HubRowIsAWholeNumber) {
  const struct {
    QByteArray json;
    std::optional<qint64> row;
    bool reads;
  } cases[] = {
      {"12", 12, true},      {"12.0", 12, true},
      {"1.2e3", 1200, true}, {"-3", -3, true},
      {"12.5", {}, false},   {"\"12\"", {}, false},
      {"true", {}, false},   {"[12]", {}, false},
      {"1e300", {}, false},  {"9007199254740992", 9007199254740992LL, true},
  };
  for (const auto& c : cases) {
    QByteArray bytes = fileOf(requiredOnly());
    // The number is spliced in as text because building it through QJsonObject would lose its
    // spelling, such as 12.0. It goes in front of the due key, which occurs once in these bytes,
    // so the result stays valid JSON.
    bytes.replace("\"due\"", "\"hubRow\": " + c.json + ", \"due\"");
    const auto items = nork::decodeItems(bytes);
    EXPECT_EQ(items.has_value(), c.reads) << c.json.toStdString();
    // Checks the row only where a read was expected, so that a wrong success is reported once, by
    // the line above.
    if (items && c.reads) {
      EXPECT_EQ(items->front().hubRow, c.row) << c.json.toStdString();
    }
  }
}

TEST(MeetItem, AnyMissingKeyOrWrongTypeFailsTheWholeFile) {
  const QJsonObject good = requiredOnly();
  std::vector<std::pair<std::string, QJsonObject>> bad;
  // The eight required keys give 16 bad objects, one missing and one null for each. For these keys
  // null is not the same as absent-and-fine, as it is for the optional ones.
  for (const QString& key : good.keys()) {
    QJsonObject o = good;
    o.remove(key);
    bad.push_back({"missing " + key.toStdString(), o});
    o.insert(key, QJsonValue::Null);
    bad.push_back({"null " + key.toStdString(), o});
  }
  // Nothing is converted: 1 is not true, "12" is not a time, and a single wrong element spoils a
  // list of strings.
  const std::pair<const char*, QJsonValue> wrong[] = {
      {"id", 7},
      {"formed", "true"},
      {"formed", 1},
      {"title", QJsonArray{}},
      {"t", "12"},
      {"done", 0},
      {"status", true},
      {"comments", "a"},
      {"history", QJsonArray{"a", 1}},
      {"also", QJsonObject{}},
      {"merged", QJsonArray{QJsonValue::Null}},
      {"hubSub", 3},
      {"problem", false},
  };
  for (const auto& [key, value] : wrong) {
    QJsonObject o = good;
    o.insert(key, value);
    bad.push_back({std::string("wrong type of ") + key, o});
  }
  for (const auto& [why, o] : bad) {
    // One bad item among good ones spoils the file.
    const QByteArray bytes = QJsonDocument(QJsonArray{good, o, good}).toJson();
    EXPECT_FALSE(nork::decodeItems(bytes)) << why;
  }
  // Not lists of items: an object, a list holding a number, a cut-off list, no bytes at all, and a
  // list with text after it.
  for (const QByteArray& notAList :
       {QByteArray("{}"), QByteArray("[1]"), QByteArray("[{}"), QByteArray(""), QByteArray("[] x")})
    EXPECT_FALSE(nork::decodeItems(notAList)) << notAList.toStdString();
  // Blanks in and around the list are fine, and an empty list is a success, distinct from the
  // failures above.
  EXPECT_TRUE(nork::decodeItems(" [ ] "));
}

TEST(TaskStates, TitlesAndColours) {
  EXPECT_EQ(nork::stateTitle("progress"), "В роботі");
  EXPECT_EQ(nork::stateTitle("new"), "Не почато");
  // An unknown state is shown under its own name and gets a grey, opaque colour instead of an
  // error.
  EXPECT_EQ(nork::stateTitle("archived"), "archived");
  EXPECT_EQ(nork::stateColor("blocked"), QColor(0xDC, 0x26, 0x26));
  EXPECT_EQ(nork::stateColor("done"), QColor(0x15, 0x80, 0x3D));
  EXPECT_EQ(nork::stateColor("archived"), QColor(0x64, 0x74, 0x8B));
  EXPECT_EQ(nork::stateColor("archived").alpha(), 255);
}

}  // namespace
