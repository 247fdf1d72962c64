/*
 * Tests the folder list against a model with three listed meetings and a small library: counts,
 * the folder filter, folding, drops, the context menu and the drawn tint. Clicks, menu entries and
 * drag events go in through the rows and the head, and the outcome is read back both from the
 * model (lib, openFolder) and from the rows, which must follow it. Everything happens within the
 * call, so nothing waits. Answers for the name dialog must be queued before the click or menu
 * entry that asks for them.
 */
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>

#include "core/settings.h"
#include "placing_fixture.h"
#include "ui/window/block_head.h"
#include "ui/window/folder_list.h"
#include "ui/window/meeting_drag.h"

namespace {

using nork::Folder;
using nork::FolderRow;
using nork::Folders;
using nork::Library;
using nork::Placement;

// The starting library is made of awkward cases: a meeting with the same folder twice, one entry
// whose meeting is not listed, and one listed meeting, "План", with no entry at all.
class FolderList : public nork::test::Placing {
 protected:
  // The base SetUp comes first, since the model is used right after it. Meetings are listed
  // without ".txt", while the library's keys carry it.
  void SetUp() override {
    Placing::SetUp();
    list({"2025-03-07 09-15 — Нарада", "2025-03-08 10-00 — Звіт", "2025-03-09 11-00 — План"});
    m->lib.update([](Library& l) {
      l.folders = {{"F1", "Бюджет"}, {"F2", "Клієнти"}};
      l.items.insert("2025-03-07 09-15 — Нарада.txt", Placement{{"F1", "F2", "F1"}, {"T"}, {}, {}, {}});
      l.items.insert("2025-03-08 10-00 — Звіт.txt", Placement{{"F1"}, {}, {}, {}, {}});
      l.items.insert("прибраний.txt", Placement{{"F1"}, {}, {}, {}, {}});  // not listed: not counted
    });
  }

  // Drops `data` on the row as a drag from another widget would, and says
  // whether the row took the drag and the drop.
  static std::pair<bool, bool> drop(FolderRow* row, QMimeData* data) {
    // Takes ownership of the data: Qt's events only point to it, so it is deleted after both have
    // been handled, and each call needs a new object. The drop is sent even if the row refused to
    // let the drag enter, so for a refusal only the first result counts.
    const QPoint at = row->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &enter);
    QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &dropped);
    delete data;
    return {enter.isAccepted(), dropped.isAccepted()};
  }
  // Entry texts in menu order, with a separator shown as a dash.
  static QStringList titles(const QMenu& menu) {
    QStringList out;
    for (QAction* a : menu.actions()) out << (a->isSeparator() ? QStringLiteral("—") : a->text());
    return out;
  }
  // Matches the whole text; nullptr if no entry has it.
  static QAction* entry(const QMenu& menu, const QString& text) {
    for (QAction* a : menu.actions())
      if (a->text() == text) return a;
    return nullptr;
  }
};

TEST_F(FolderList, CountsEachListedMeetingOnceWhateverTheTagsAndFollowsTheFilter) {
  // Only "Нарада" carries this tag. If the tag filter narrowed the counts, each row would show 1
  // instead of 3, 2 and 1.
  m->openTags.set({"T"});
  Folders folders(*m);
  ASSERT_EQ(folders.rows().size(), 2);
  EXPECT_EQ(folders.allRow()->title(), "Усі записи");
  EXPECT_EQ(folders.allRow()->count(), 3);
  EXPECT_TRUE(folders.allRow()->on());
  EXPECT_EQ(folders.rows()[0]->title(), "Бюджет");
  EXPECT_EQ(folders.rows()[0]->count(), 2);  // a duplicate id and an unlisted meeting count nothing
  EXPECT_EQ(folders.rows()[1]->title(), "Клієнти");
  EXPECT_EQ(folders.rows()[1]->count(), 1);

  // A click on a folder row sets the filter, and a click on the row of all meetings empties it;
  // the lit row follows.
  folders.row("F2")->click();
  EXPECT_EQ(m->openFolder(), QString("F2"));
  EXPECT_TRUE(folders.row("F2")->on());
  EXPECT_FALSE(folders.allRow()->on());
  folders.allRow()->click();
  EXPECT_EQ(m->openFolder(), std::nullopt);
  EXPECT_TRUE(folders.allRow()->on());
}

TEST_F(FolderList, WithNoFoldersShowsTheHeadAndTheAllRowOnly) {
  // Only the library is emptied; the three meetings stay listed.
  m->lib.set(Library{});
  Folders folders(*m);
  EXPECT_TRUE(folders.rows().isEmpty());
  EXPECT_TRUE(folders.allRow()->isVisibleTo(&folders));
  EXPECT_TRUE(folders.allRow()->on());
}

TEST_F(FolderList, FoldedHeadNamesTheOpenFolderAndTheFoldOutlivesTheView) {
  {
    // The inner scope destroys this view, so the one built after it can know the fold only from
    // the stored setting.
    Folders folders(*m);
    EXPECT_EQ(folders.head()->fold()->toolTip(), "Згорнути");
    folders.head()->fold()->click();
    EXPECT_TRUE(folders.folded());
    EXPECT_EQ(folders.head()->fold()->toolTip(), "Розгорнути");
    EXPECT_FALSE(folders.allRow()->isVisibleTo(&folders));
    EXPECT_FALSE(folders.row("F1")->isVisibleTo(&folders));
    // Folded, but with no folder open there is nothing to name.
    EXPECT_EQ(folders.head()->fold()->note(), "");
    // Set on the model, not by a click: the head must follow it while the rows are hidden.
    m->openFolder.set(QString("F1"));
    EXPECT_EQ(folders.head()->fold()->note(), "· Бюджет");
    m->openFolder.set(QString("gone"));  // an id of no folder names nothing
    EXPECT_EQ(folders.head()->fold()->note(), "");
  }
  EXPECT_EQ(nork::settings::foldFolders.stored(), true);
  Folders again(*m);
  EXPECT_TRUE(again.folded());
  again.head()->fold()->click();
  EXPECT_TRUE(again.allRow()->isVisibleTo(&again));
  EXPECT_EQ(again.head()->fold()->note(), "");
}

TEST_F(FolderList, DropsFileListedMeetingsInOrderAndIgnoreForeignText) {
  Folders folders(*m);
  const QString a = "2025-03-07 09-15 — Нарада.txt", b = "2025-03-08 10-00 — Звіт.txt",
                c = "2025-03-09 11-00 — План.txt";
  // One drop and the state it leaves. The cases share one library and run in order, so each
  // expects what the earlier ones left behind.
  struct Case {
    const char* what;
    QString row;  // "" for "Усі записи"
    // Deleted by drop(), so no two cases may share one.
    QMimeData* data;
    QMap<QString, QStringList> folders;  // meeting → folders after the drop
  };
  // In the first case "Нарада" already has F2 and keeps its list, duplicate included; "Звіт" goes
  // from F1 to F1, F2; "План" had no entry and gets one with F2.
  const QList<Case> cases = {
      {"three names into a folder, one already there",
       "F2",
       nork::meetingDragData({c, b, a}),
       {{a, {"F1", "F2", "F1"}}, {b, {"F1", "F2"}}, {c, {"F2"}}}},
      {"the same again changes nothing",
       "F2",
       nork::meetingDragData({c, b, a}),
       {{a, {"F1", "F2", "F1"}}, {b, {"F1", "F2"}}, {c, {"F2"}}}},
      {"plain text of one name onto all meetings unfiles it",
       "",
       [&] {
         // Plain text that equals a listed file name counts as that meeting. On the row of all
         // meetings it clears the whole folder list, here F1, F2, F1.
         auto* d = new QMimeData;
         d->setText(a);
         return d;
       }(),
       {{a, {}}, {b, {"F1", "F2"}}, {c, {"F2"}}}},
      {"text from elsewhere files nothing",
       "F1",
       [] {
         auto* d = new QMimeData;
         // Neither line is the name of a listed meeting, so no entry may appear for them.
         d->setText("зовсім не нарада\n../library.json");
         return d;
       }(),
       {{a, {}}, {b, {"F1", "F2"}}, {c, {"F2"}}}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    FolderRow* row = k.row.isEmpty() ? folders.allRow() : folders.row(k.row);
    // k.data is gone after this call; the rest of the loop must not touch it.
    const auto [entered, dropped] = drop(row, k.data);
    EXPECT_TRUE(entered);
    EXPECT_TRUE(dropped);  // a drop always reports success
    for (auto it = k.folders.cbegin(); it != k.folders.cend(); ++it)
      EXPECT_EQ(m->lib().items.value(it.key()).folders, it.value()) << it.key().toStdString();
    // Three entries from SetUp and the one the first drop made for "План"; unfiling keeps an entry
    // and foreign text adds none.
    EXPECT_EQ(m->lib().items.size(), 4);
    expectSaved();
  }
  // "Звіт" and "План"; "Нарада" was unfiled by the third case.
  EXPECT_EQ(folders.row("F2")->count(), 2);
  EXPECT_EQ(folders.allRow()->count(), 3);
}

TEST_F(FolderList, DraggedFilesAreLeftToTheWindowsImport) {
  Folders folders(*m);
  auto* data = new QMimeData;
  // The file is that of a listed meeting, so the refusal comes from its being a file, not from an
  // unknown name.
  data->setUrls({QUrl::fromLocalFile(nork::globals().folder + "/2025-03-08 10-00 — Звіт.txt")});
  EXPECT_FALSE(drop(folders.row("F1"), data).first);
  // Neither text nor files, so there is nothing to read a meeting from.
  auto* none = new QMimeData;
  none->setImageData(QImage(2, 2, QImage::Format_RGB32));
  EXPECT_FALSE(drop(folders.allRow(), none).first);
}

TEST_F(FolderList, ContextMenuRenamesAndDeletesAndTheAllRowHasNone) {
  Folders folders(*m);
  QMenu none;
  folders.allRow()->fillMenu(none);
  EXPECT_TRUE(none.isEmpty());

  FolderRow* row = folders.row("F1");
  {
    QMenu menu;
    row->fillMenu(menu);
    EXPECT_EQ(titles(menu), QStringList({"Перейменувати", "Видалити папку"}));
    // Blanks around the name are cut off, so the row ends up as "Фінанси".
    dialogs.names = {QString("  Фінанси ")};
    entry(menu, "Перейменувати")->trigger();
  }
  // The dialog opens with the folder's present name filled in.
  EXPECT_EQ(dialogs.namesAsked.value(0), qMakePair(QString("Назва папки"), QString("Бюджет")));
  // The test goes on using this pointer, which holds only while a change of the library updates
  // rows instead of rebuilding them.
  EXPECT_EQ(folders.row("F1"), row);  // the same row, brought up to date in place
  EXPECT_EQ(row->title(), "Фінанси");
  {
    QMenu menu;
    row->fillMenu(menu);
    // Blank once trimmed, so the old name stays.
    dialogs.names = {QString("   ")};
    entry(menu, "Перейменувати")->trigger();
  }
  EXPECT_EQ(row->title(), "Фінанси");

  // Deleting another folder keeps the filter; deleting the open one clears it.
  m->openFolder.set(QString("F1"));
  {
    QMenu menu;
    folders.row("F2")->fillMenu(menu);
    entry(menu, "Видалити папку")->trigger();
  }
  EXPECT_EQ(m->openFolder(), QString("F1"));
  EXPECT_EQ(folders.row("F2"), nullptr);
  {
    QMenu menu;
    // The row stands for the folder being deleted, so it is not used again after the trigger.
    row->fillMenu(menu);
    entry(menu, "Видалити папку")->trigger();
  }
  EXPECT_EQ(m->openFolder(), std::nullopt);
  EXPECT_TRUE(folders.rows().isEmpty());
  EXPECT_TRUE(folders.allRow()->on());
  EXPECT_TRUE(dialogs.questions.isEmpty());  // no confirmation
  EXPECT_TRUE(m->lib().folders.isEmpty());
  // Deleting a folder also takes its id out of the meetings filed there; otherwise they would keep
  // an id that no folder has.
  EXPECT_TRUE(m->lib().items.value("2025-03-08 10-00 — Звіт.txt").folders.isEmpty());
  expectSaved();
}

TEST_F(FolderList, PlusAsksForANameAndAppendsARow) {
  Folders folders(*m);
  EXPECT_EQ(folders.head()->plus()->toolTip(), "Нова папка");
  // The line break is trimmed as spaces are.
  dialogs.names = {QString("Нова\n")};
  folders.head()->plus()->click();
  EXPECT_EQ(dialogs.namesAsked.value(0), qMakePair(QString("Нова папка"), QString()));
  ASSERT_EQ(folders.rows().size(), 3);
  EXPECT_EQ(folders.rows()[2]->title(), "Нова");
  EXPECT_EQ(folders.rows()[2]->count(), 0);
  // The single queued name was used up by the first click, so this time the dialog gives none and
  // no row is added.
  folders.head()->plus()->click();  // cancelled
  EXPECT_EQ(folders.rows().size(), 3);
}

TEST_F(FolderList, DrawsTheOpenRowTintedAndTheOthersClear) {
  // Set before the view is built, so the tint must be there from the first drawing and not only
  // after a change.
  m->openFolder.set(QString("F1"));
  Folders folders(*m);
  const QImage image = shot(folders, "folder_list");
  ASSERT_FALSE(image.isNull());
  const auto at = [&](FolderRow* row) {
    // Halfway across and 2 pixels below the row's top edge. The picture is in device pixels, so at
    // a ratio of 2 the point (100, 2) is read at (200, 4).
    const QPoint p = row->mapTo(&folders, QPoint(row->width() / 2, 2)) * image.devicePixelRatio();
    return image.pixelColor(p);
  };
  const QColor open = at(folders.row("F1"));
  const QColor plain = at(folders.row("F2"));
  EXPECT_EQ(plain, at(folders.allRow()));
  EXPECT_NE(open, plain);
  // Being different is not enough: more blue than red tells the tint from a mere grey.
  EXPECT_GT(open.blue(), open.red());  // navy tint
}

}  // namespace
