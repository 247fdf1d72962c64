/*
 * Checks the read-only questions asked about stored items and marks: gathering items over
 * meetings, finding one by id, counting open tasks and telling whether a meeting's marks still
 * have to become items. Items are stored with saveItems, while marks and damaged files are written
 * as raw bytes into the temporary home. The queries then read those files by the meeting's path.
 * The meeting's own text file is not created, since the path serves here as a key.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/globals.h"
#include "tasks/item_queries.h"
#include "tasks/items_store.h"
#include "temp_home.h"

namespace {

using nork::MeetItem;

MeetItem task(const QString& title, bool formed = true) {
  return MeetItem("task", formed, title, "");
}

QByteArray marks(std::initializer_list<const char*> kinds) {
  QJsonArray array;
  int n = 0;
  // The initializer runs left to right, so the id raises n before the time uses it: the first mark
  // gets id 1 and 12.5, the second id 2 and 25.0.
  for (const char* k : kinds)
    array.append(QJsonObject{{"id", QString::number(++n)}, {"kind", k}, {"t", 12.5 * n}});
  return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

class ItemQueries : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("kalyn"); }
  QString meeting(const QString& stem) const { return nork::globals().folder + "/" + stem + ".txt"; }
  // Takes raw bytes rather than marks, so a test can also store a file that must fail to read.
  void writeMarks(const QString& stem, const QByteArray& bytes) {
    home.write("whisper/kalyn/marks/" + stem + ".json", bytes);
  }
  nork::test::TempHome home;
};

TEST_F(ItemQueries, AllItemsTakesLooseTasksFirstThenMeetingsInOrder) {
  const QString a = meeting("a"), b = meeting("b"), c = meeting("c");
  EXPECT_TRUE(nork::allItems({a, b}).isEmpty());

  // The unformed task is saved but left out by allItems, hence the size of 1 below.
  EXPECT_TRUE(nork::saveItems(nork::globals().looseTasks, {task("L1"), task("L-unformed", false)}));
  EXPECT_EQ(nork::allItems({}).size(), 1);
  EXPECT_EQ(nork::allItems({}).front().t, nork::globals().looseTasks);

  EXPECT_TRUE(nork::saveItems(a, {task("A1"), task("A2")}));
  EXPECT_TRUE(nork::saveItems(b, {task("B-unformed", false), task("B1")}));
  // An unreadable items file adds nothing and must not stop the meetings after it from being read.
  home.write("whisper/kalyn/tasks/c.json", "{broken");

  QStringList seen;
  // The meetings are passed as b, c, a to show that the caller's order is kept rather than sorted.
  // Loose tasks come first although they are not in the list passed.
  for (const nork::ItemAt& at : nork::allItems({b, c, a}))
    seen << at.t.mid(at.t.lastIndexOf('/') + 1) + ":" + at.item.title;
  EXPECT_EQ(seen, (QStringList{"Без зустрічі.txt:L1", "b.txt:B1", "a.txt:A1", "a.txt:A2"}));
}

TEST_F(ItemQueries, ItemFindsTheFirstWithTheId) {
  const QString t = meeting("m");
  MeetItem one = task("перша"), two = task("друга");
  // Two items share an id here, so the lookup has to settle on the earlier one in the file.
  two.id = one.id;
  const MeetItem other = task("інша");
  EXPECT_TRUE(nork::saveItems(t, {one, two, other}));
  EXPECT_EQ(nork::item(t, one.id)->title, "перша");
  EXPECT_EQ(nork::item(t, other.id)->title, "інша");
  EXPECT_FALSE(nork::item(t, "gone"));
  // A meeting without an items file gives no item, just as an unknown id does.
  EXPECT_FALSE(nork::item(meeting("none"), one.id));
}

TEST_F(ItemQueries, OpenTasksCountsFormedTasksNotDone) {
  const QString t = meeting("m");
  QList<MeetItem> items;
  // Status and done are both optional and set separately, so a case can make them disagree. Status
  // decides when present: "blocked" with done true is open, "done" with done false is closed.
  auto add = [&](const char* kind, bool formed, std::optional<QString> status, std::optional<bool> done) {
    MeetItem m(kind, formed, "x", "");
    m.status = status;
    m.done = done;
    items << m;
  };
  add("task", true, std::nullopt, std::nullopt);   // open
  add("task", true, "progress", std::nullopt);     // open
  add("task", true, "blocked", true);              // open: status wins
  add("task", true, "new", true);                  // open: status wins
  add("task", true, std::nullopt, true);           // done by the old flag
  add("task", true, "done", false);                // done
  add("task", false, std::nullopt, std::nullopt);  // unformed
  add("important", true, std::nullopt, std::nullopt);
  add("question", true, "new", std::nullopt);
  EXPECT_TRUE(nork::saveItems(t, items));
  // The first four rows are the open ones. The important item and the question do not count,
  // whatever their state.
  EXPECT_EQ(nork::openTasksCount(t), 4);
  EXPECT_EQ(nork::openTasksCount(meeting("none")), 0);
}

TEST_F(ItemQueries, MarksOfKeepsItemKindsInFileOrder) {
  const QString t = meeting("m");
  EXPECT_TRUE(nork::marksOf(t).isEmpty());
  writeMarks("m", marks({"section", "question", "speaker", "task", "other", "important"}));
  QStringList kinds;
  for (const nork::Mark& m : nork::marksOf(t)) kinds << m.kind;
  EXPECT_EQ(kinds, (QStringList{"question", "task", "important"}));
  // The question was second in the file, so its time is 12.5 * 2 = 25.0; dropping the section
  // before it does not renumber the rest.
  EXPECT_EQ(nork::marksOf(t).front().t, 25.0);

  // One element without "t" spoils the file; a null text is an absent one.
  writeMarks("m", R"([{"id":"1","kind":"task","t":1},{"id":"2","kind":"task"}])");
  EXPECT_TRUE(nork::marksOf(t).isEmpty());
  writeMarks("m",
             R"([{"id":"1","kind":"task","t":1,"text":null},{"id":"2","kind":"task","t":2,"text":"Олена"}])");
  const auto kept = nork::marksOf(t);
  ASSERT_EQ(kept.size(), 2);
  EXPECT_FALSE(kept[0].text);
  EXPECT_EQ(kept[1].text, "Олена");
  // A text of the wrong type spoils the file, unlike the null accepted above.
  writeMarks("m", R"([{"id":"1","kind":"task","t":1,"text":5}])");
  EXPECT_TRUE(nork::marksOf(t).isEmpty());
}

TEST_F(ItemQueries, NeedsMarksUntilMarksBecameItems) {
  const QString t = meeting("m");
  EXPECT_FALSE(nork::needsMarks(t));  // no marks at all

  writeMarks("m", marks({"section", "speaker"}));
  EXPECT_FALSE(nork::needsMarks(t));  // no item marks

  // This marks file stays in place for the rest of the test, so from here on the answer depends on
  // the items file alone.
  writeMarks("m", marks({"section", "task"}));
  EXPECT_TRUE(nork::needsMarks(t));  // no items file yet

  // An empty list is still a file, and that is what sets "looked and found nothing" apart from
  // "not looked yet".
  EXPECT_TRUE(nork::saveItems(t, {}));
  EXPECT_FALSE(nork::needsMarks(t));  // the AI found nothing

  home.write("whisper/kalyn/tasks/m.json", "[{]");
  EXPECT_FALSE(nork::needsMarks(t));  // an unreadable file counts as handled

  MeetItem manual = task("вручну");
  manual.source = "manual";
  // Items added by hand say nothing about the marks, so a list made up of them leaves the marks
  // waiting.
  EXPECT_TRUE(nork::saveItems(t, {manual, manual}));
  EXPECT_TRUE(nork::needsMarks(t));
  for (const char* source : {"mark", "auto", "chat"}) {
    MeetItem other = task("інша");
    other.source = source;
    // One item from another source is enough, even with a manual one before it.
    EXPECT_TRUE(nork::saveItems(t, {manual, other}));
    EXPECT_FALSE(nork::needsMarks(t)) << source;
  }
}

}  // namespace
