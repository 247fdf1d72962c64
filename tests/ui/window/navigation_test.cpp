/*
 * Drives the sidebar's widgets with real events and clicks and checks what reaches the model and
 * the disk. One group of tests drops meetings on folder rows, the other presses the restore button
 * in the trash. Meetings, library and trash live in a temporary home, and dialogs are answered by
 * a script that also records the alerts shown.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>

#include "core/globals.h"
#include "file_fixture.h"
#include "model/model.h"
#include "placing_fixture.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/window/folder_list.h"
#include "ui/window/meeting_drag.h"
#include "ui/window/sidebar.h"

namespace {

using nork::FolderRow;
using nork::Folders;
using nork::Library;
using nork::Model;
using nork::Placement;

class FolderDrops : public nork::test::Placing {
 protected:
  // Sends the enter event before the drop, as a real drag does, and fails if the row does not
  // accept the drop. The helper deletes `data`, so pass a freshly built object and do not use it
  // afterwards.
  static void drop(FolderRow* row, QMimeData* data) {
    const QPoint at = row->rect().center();
    QDragEnterEvent enter(at, Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &enter);
    QDropEvent dropped(QPointF(at), Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &dropped);
    EXPECT_TRUE(dropped.isAccepted());
    delete data;
  }
};

TEST_F(FolderDrops, AllMeetingsTakesEveryDroppedMeetingOutOfEveryFolder) {
  list({"2025-03-07 09-15 — Нарада", "2025-03-08 10-00 — Звіт", "2025-03-09 11-00 — План"});
  const QString a = "2025-03-07 09-15 — Нарада.txt", b = "2025-03-08 10-00 — Звіт.txt",
                c = "2025-03-09 11-00 — План.txt";
  // Meeting `a` is in both folders and has a tag, `b` is in F2, and `c` is in F1. `c` is not
  // dragged and shows that other meetings keep their place.
  m->lib.update([&](Library& l) {
    l.folders = {{"F1", "Бюджет"}, {"F2", "Клієнти"}};
    l.items.insert(a, Placement{{"F1", "F2"}, {"T"}, {}, {}, {}});
    l.items.insert(b, Placement{{"F2"}, {}, {}, {}, {}});
    l.items.insert(c, Placement{{"F1"}, {}, {}, {}, {}});
  });
  Folders folders(*m);
  drop(folders.allRow(), nork::meetingDragData({a, b}));
  EXPECT_EQ(m->lib().items.value(a).folders, QStringList{});
  EXPECT_EQ(m->lib().items.value(a).tags, QStringList{"T"});  // only the folders go
  EXPECT_EQ(m->lib().items.value(b).folders, QStringList{});
  EXPECT_EQ(m->lib().items.value(c).folders, QStringList{"F1"});
  expectSaved();
  // F1 held `a` and `c` and keeps one; F2 held `a` and `b` and ends empty. The counts are read
  // without rebuilding `folders`.
  EXPECT_EQ(folders.row("F1")->count(), 1);
  EXPECT_EQ(folders.row("F2")->count(), 0);
}

TEST_F(FolderDrops, AFolderAlreadyHoldingTheMeetingKeepsItOnceAndTheLibraryIsWrittenAgain) {
  list({"2025-03-07 09-15 — Нарада"});
  const QString a = "2025-03-07 09-15 — Нарада.txt";
  m->lib.update([&](Library& l) {
    l.folders = {{"F1", "Бюджет"}, {"F2", "Клієнти"}};
    l.items.insert(a, Placement{{"F2", "F1"}, {}, {}, {}, {}});
  });
  m->saveLib();
  Folders folders(*m);
  // With the saved file gone, a file found after the drop can only have been written by it, even
  // though the placement itself does not change.
  QFile::remove(nork::globals().libraryFile);
  drop(folders.row("F1"), nork::meetingDragData({a}));
  // The order stays F2, F1: the folder is neither added twice nor moved to the end.
  EXPECT_EQ(m->lib().items.value(a).folders, (QStringList{"F2", "F1"}));
  ASSERT_TRUE(QFileInfo::exists(nork::globals().libraryFile));
  expectSaved();
}

class Restore : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("stev"); }

  nork::test::TempHome home;
  nork::test::ScriptedDialogs dialogs;
};

TEST_F(Restore, AFailedRestoreShowsTheAlertAndReloadsNothingThenASuccessfulOneListsTheMeeting) {
  const QString stem = "2025-03-07 14-05 — Нарада";
  const QString transcript =
      nork::test::put(nork::globals().folder + "/" + stem + ".txt", "[00:01] Оля: так\n");
  Model m;
  m.issueCounter = [](const QString&) { return 0; };
  m.reload();
  m.remove(transcript);  // the scripted dialogs agree
  ASSERT_FALSE(m.items().contains(transcript));
  ASSERT_EQ(m.trash().size(), 1);
  nork::Sidebar side(m, [](bool) {});
  // The trash has to be shown and the sidebar refreshed before the row can be found; its object
  // name is the meeting's stem.
  m.showTrash.set(true);
  side.refresh();
  QWidget* row = side.trashBlock()->findChild<QWidget*>(stem);
  ASSERT_NE(row, nullptr);
  auto* restore = row->findChild<QAbstractButton*>();
  ASSERT_NE(restore, nullptr);

  // A new meeting of the same name stands where the old one would go back.
  nork::test::put(transcript, "новий запис");
  // A reload would replace this made-up entry with what is on disk, so finding it after the click
  // proves that no reload took place.
  m.items.set({"sentinel"});
  restore->click();
  ASSERT_EQ(dialogs.informed.size(), 1);
  EXPECT_FALSE(dialogs.informed[0].isEmpty());
  EXPECT_EQ(m.items(), QStringList{"sentinel"});
  EXPECT_EQ(m.trash().size(), 1);
  EXPECT_EQ(nork::test::bytesOf(transcript), QByteArray("новий запис"));

  // With the name free again, the same button is pressed a second time. The alert count stays at
  // 1, and the old text is back byte for byte.
  QFile::remove(transcript);
  restore->click();
  EXPECT_EQ(dialogs.informed.size(), 1);
  EXPECT_TRUE(m.items().contains(transcript));
  EXPECT_TRUE(m.trash().isEmpty());
  EXPECT_EQ(nork::test::bytesOf(transcript), QByteArray("[00:01] Оля: так\n"));
}

}  // namespace
