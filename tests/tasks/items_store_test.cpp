/*
 * Checks how lists of items are stored, one JSON file per meeting in the tasks folder. Most tests
 * save a list, read it back by the same meeting path and then look at the folder itself. Reading
 * gives an empty list for a missing or unreadable file and leaves it untouched. Saving replaces
 * the file, but first copies unreadable content aside so that it is not lost, and reports failure
 * by returning false.
 */
#include <gtest/gtest.h>

#include "file_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/globals.h"
#include "tasks/items_store.h"
#include "temp_home.h"

namespace {

using nork::MeetItem;

// A file that cannot be read gives the same empty bytes as an empty one, so comparing with
// expected content also proves that the file is there.
QByteArray contentOf(const QString& path) {
  return nork::test::bytesOf(path).value_or(QByteArray());
}

// Lists the copies set aside for all meetings in the tasks folder. Nothing is listed if the folder
// does not exist yet.
QStringList brokenCopies() {
  return QDir(nork::globals().tasksDir).entryList({"*.broken-*"}, QDir::Files);
}

class ItemsStore : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("kalyn"); }
  QString meeting(const QString& stem) const { return nork::globals().folder + "/" + stem + ".txt"; }
  nork::test::TempHome home;
};

TEST_F(ItemsStore, FileIsNamedByTheStem) {
  const QString tasks = nork::globals().tasksDir;
  EXPECT_EQ(nork::itemsFile("/anywhere/2025-01-02 10-00 — Нарада.txt"),
            tasks + "/2025-01-02 10-00 — Нарада.json");
  // Only the last suffix is cut off, so a dot inside the name survives. The folder in the path
  // plays no part.
  EXPECT_EQ(nork::itemsFile("/f/a.b.txt"), tasks + "/a.b.json");
  EXPECT_EQ(nork::itemsFile(nork::globals().looseTasks), tasks + "/Без зустрічі.json");
}

TEST_F(ItemsStore, SavedItemsReadBackInOrder) {
  const QString t = meeting("2025-03-07 12-05 — Нарада");
  EXPECT_TRUE(nork::itemsOf(t).isEmpty());

  MeetItem first("task", true, "Звіт", "До п'ятниці");
  first.status = "progress";
  // Optional fields are set on one item and left unset on the other, so the comparison below
  // covers both.
  first.hubRow = 17;
  const MeetItem second("question", false, "", "");
  ASSERT_TRUE(nork::saveItems(t, {first, second}));  // the tasks folder is made on the way
  EXPECT_EQ(nork::itemsOf(t), (QList<MeetItem>{first, second}));
  EXPECT_TRUE(nork::itemsOf(meeting("інша")).isEmpty());

  // Loose tasks live in their own file under the fixed key.
  const MeetItem loose("task", true, "Без зустрічі", "");
  ASSERT_TRUE(nork::saveItems(nork::globals().looseTasks, {loose}));
  EXPECT_TRUE(QFileInfo::exists(nork::globals().tasksDir + "/Без зустрічі.json"));
  EXPECT_EQ(nork::itemsOf(nork::globals().looseTasks), QList<MeetItem>{loose});
  // The loose tasks' path is a key like a meeting's path; saving under it must not create a text
  // file there.
  EXPECT_FALSE(QFileInfo::exists(nork::globals().looseTasks));
}

TEST_F(ItemsStore, EmptyListIsWrittenAndKept) {
  const QString t = meeting("m");
  ASSERT_TRUE(nork::saveItems(t, {MeetItem("task", true, "x", "")}));
  ASSERT_TRUE(nork::saveItems(t, {}));
  // The file has to stay, holding "[]": needsMarks treats an empty list as handled, but a missing
  // file as work to do.
  EXPECT_EQ(contentOf(nork::itemsFile(t)), "[]");
  EXPECT_TRUE(brokenCopies().isEmpty());
}

TEST_F(ItemsStore, BrokenFileReadsEmptyAndIsCopiedAsideOnTheNextSave) {
  const QString t = meeting("m");
  // The second item lacks "formed": the whole file is unreadable.
  const QByteArray broken =
      R"([{"id":"1","kind":"task","formed":true,"title":"a","detail":"","who":"","due":"","source":"mark"},)"
      R"({"id":"2","kind":"task","title":"b","detail":"","who":"","due":"","source":"mark"}])";
  home.write("whisper/kalyn/tasks/m.json", broken);
  EXPECT_TRUE(nork::itemsOf(t).isEmpty());
  EXPECT_TRUE(brokenCopies().isEmpty());  // reading copies nothing

  const MeetItem fresh("task", true, "нове", "");
  ASSERT_TRUE(nork::saveItems(t, {fresh}));
  const QStringList copies = brokenCopies();
  ASSERT_EQ(copies.size(), 1);
  EXPECT_TRUE(copies[0].startsWith("m.json.broken-")) << copies[0].toStdString();
  // The copy must match byte for byte, since it is all that is left of the old content once the
  // save has replaced the file.
  EXPECT_EQ(contentOf(nork::globals().tasksDir + "/" + copies[0]), broken);
  EXPECT_EQ(nork::itemsOf(t), QList<MeetItem>{fresh});

  // The file is sound now: the next save leaves no further copy.
  ASSERT_TRUE(nork::saveItems(t, {}));
  // Still one copy, the earlier one. A save that copied without checking would leave a second.
  EXPECT_EQ(brokenCopies().size(), 1);
}

TEST_F(ItemsStore, EmptyFileIsNotCopiedAside) {
  const QString t = meeting("m");
  home.write("whisper/kalyn/tasks/m.json", "");
  EXPECT_TRUE(nork::itemsOf(t).isEmpty());
  // Zero bytes are not a valid list either, but there is nothing in them to keep, so no copy is
  // made.
  ASSERT_TRUE(nork::saveItems(t, {}));
  EXPECT_TRUE(brokenCopies().isEmpty());
}

TEST_F(ItemsStore, UnsafeStemIsNeitherReadNorWritten) {
  // "...txt" has the stem "..", which would name the data folder's parent.
  const QString t = nork::globals().folder + "/...txt";
  EXPECT_FALSE(nork::saveItems(t, {MeetItem("task", true, "x", "")}));
  EXPECT_TRUE(nork::itemsOf(t).isEmpty());
  // Looks for files under any name, so a write that ended up in the tasks folder under another
  // name would show as well.
  EXPECT_TRUE(QDir(nork::globals().tasksDir).entryList(QDir::Files).isEmpty());
}

TEST_F(ItemsStore, FailedWriteReportsFalseAndKeepsTheOldList) {
  const QString t = meeting("m");
  const MeetItem kept("task", true, "старе", "");
  ASSERT_TRUE(nork::saveItems(t, {kept}));
  // A folder standing where the file would go makes the write fail.
  const QString path = nork::itemsFile(meeting("blocked"));
  // The folder is named blocked.json, exactly the path that saveItems would write to.
  ASSERT_TRUE(QDir().mkpath(path));
  EXPECT_FALSE(nork::saveItems(meeting("blocked"), {kept}));
  // Reading a folder as a file gives an empty list, not an error.
  EXPECT_TRUE(nork::itemsOf(meeting("blocked")).isEmpty());
  EXPECT_EQ(nork::itemsOf(t), QList<MeetItem>{kept});
}

}  // namespace
