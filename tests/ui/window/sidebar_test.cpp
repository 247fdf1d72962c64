/*
 * Checks the sidebar against a model that reads real files from a temporary home. Transcripts a
 * test needs from the start are written before model() is called, because that call loads them; a
 * file added later needs m->reload() and then side.refresh() before its row appears. Results are
 * read back from the list's row model, its signals and the widgets' geometry. Clicks and wheel
 * turns are sent as Qt events to viewports, so folding, selecting and scrolling pass through the
 * widgets' own handlers. The model's date is fixed at 14 March 2025, which lets day heads be
 * compared as plain words.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "core/constants.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "file_fixture.h"
#include "library/quarantine.h"
#include "model/model.h"
#include "temp_home.h"
#include "ui/kit/look.h"
#include "ui/kit/wrapped_text.h"
#include "ui/window/folder_list.h"
#include "ui/window/meeting_list.h"
#include "ui/window/sidebar.h"
#include "ui/window/tag_bar.h"

namespace {

using nork::ListRow;
using nork::Model;
using nork::setLook;
using nork::Sidebar;

// GoogleTest builds a new fixture object for each test, so each one starts with a home of its own.
class SidebarTest : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("stev"); }

  // The stem carries the date, time and title that the rows are built from: "2025-03-14 09-00 —
  // Сьогоднішня" is listed as "Сьогоднішня" with "14.03.2025, 09:00". The returned string equals
  // the row's key, so tests compare it with keys and with the selection as it stands.
  QString meeting(const QString& stem) {
    return nork::test::put(nork::globals().folder + "/" + stem + ".txt", "[00:01] Текст.\n");
  }
  std::unique_ptr<Model> model() {
    auto m = std::make_unique<Model>();
    // With the day fixed, 13 March reads "Вчора" and 12 March is old enough to show as a date.
    // Both hooks are set before reload(), so the first load already runs with them.
    m->today = [] { return QDate(2025, 3, 14); };
    // No transcript has issues unless a test puts in its own counter afterwards.
    m->issueCounter = [](const QString&) { return 0; };
    m->reload();
    return m;
  }
  static QStringList keys(const nork::MeetingListModel& rows) {
    QStringList out;
    for (const ListRow& r : rows.rows()) out << r.key;
    return out;
  }

  nork::test::TempHome home;
};

TEST_F(SidebarTest, SectionsThenDaysNewestFirstWithOnlyTodayOpen) {
  // The files are written out of date order (14, 12, 13 March), so the order of the rows must come
  // from the list itself.
  const QString today = meeting("2025-03-14 09-00 — Сьогоднішня");
  const QString older = meeting("2025-03-12 09-00 — Давня");
  const QString mid = meeting("2025-03-13 09-00 — Вчорашня");
  auto m = model();
  Sidebar side(*m, [](bool) {});
  const auto& rows = side.list()->rowsModel()->rows();
  QStringList texts;
  for (const ListRow& r : rows) texts << r.text + "|" + r.detail;
  // Each head's detail is its number of meetings. Only today's meeting has a row, since the two
  // older days are folded, and the second section keeps its head even with a count of 0.
  EXPECT_EQ(texts, QStringList({"Не внесено в НОРК|3", "Сьогодні|1", "Сьогоднішня|14.03.2025, 09:00",
                                "Вчора|1", "12.03.2025|1", "Внесено в НОРК|0"}));
  EXPECT_EQ(rows[2].key, today);
  Q_UNUSED(older);
  Q_UNUSED(mid);
}

TEST_F(SidebarTest, ARefreshWithNothingChangedTellsTheViewNothing) {
  // Hours wrap at 24, so numbers 24 to 29 share the times 00-00 to 05-00 with numbers 0 to 5. The
  // number in the title keeps the file names distinct.
  for (int i = 0; i < 30; ++i)
    meeting(QString("2025-03-14 %1-00 — Нарада %2").arg(i % 24, 2, 10, QChar('0')).arg(i));
  auto m = model();
  Sidebar side(*m, [](bool) {});
  nork::MeetingListModel* rows = side.list()->rowsModel();
  // The tester checks the model's signals against its contents at each change. In Warning mode a
  // mismatch is logged and does not fail the test by itself.
  QAbstractItemModelTester tester(rows, QAbstractItemModelTester::FailureReportingMode::Warning);
  // The spies are attached after the sidebar is built, so its first filling is not counted.
  QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
  QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
  QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
  QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);

  m->reload();
  side.refresh();
  EXPECT_EQ(reset.size() + changed.size() + inserted.size() + removed.size(), 0);

  // A new title touches exactly its row.
  const QString t = rows->rows()[5].key;
  // Titles are stored under the bare file name while the row's key is the full path, hence
  // fileNameOf. Row 5 is a meeting: rows 0 and 1 are the section and day heads, and today is open.
  m->titles.update([&](nork::TextMap& map) { map.insert(nork::fileNameOf(t), "Нова назва"); });
  side.refresh();
  ASSERT_EQ(changed.size(), 1);
  // The first two arguments of dataChanged are the top left and bottom right of the changed range;
  // both at row 5 means a range of a single row.
  EXPECT_EQ(changed[0][0].toModelIndex().row(), 5);
  EXPECT_EQ(changed[0][1].toModelIndex().row(), 5);
  EXPECT_EQ(inserted.size() + removed.size() + reset.size(), 0);

  // A new meeting is one insertion where it belongs; the rest stays.
  const QStringList before = keys(*rows);
  meeting("2025-03-14 23-30 — Пізня");
  m->reload();
  side.refresh();
  EXPECT_EQ(inserted.size(), 1);
  EXPECT_EQ(removed.size(), 0);
  EXPECT_EQ(reset.size(), 0);
  // Today's head already exists, so the new meeting brings no head with it and the list grows by
  // exactly one row.
  EXPECT_EQ(rows->rows().size(), before.size() + 1);
}

// A refresh counts no issues: a day head's count is read as the head is
// drawn, so only the heads in sight read their meetings' files.
TEST_F(SidebarTest, DayHeadsCountIssuesOnlyWhenAsked) {
  const QString a = meeting("2025-03-14 09-00 — Перша");
  const QString b = meeting("2025-03-14 10-00 — Друга");
  meeting("2025-03-10 10-00 — Давня");
  auto m = model();
  QStringList asked;
  QSet<QString> bad = {a};
  // The hook notes which transcripts are asked about. It holds bad by reference, so a later insert
  // changes its answers without a new hook.
  m->issueCounter = [&](const QString& t) {
    asked << t;
    return bad.contains(t) ? 2 : 0;
  };
  Sidebar side(*m, [](bool) {});
  side.refresh();
  EXPECT_TRUE(asked.isEmpty());

  nork::MeetingListModel* rows = side.list()->rowsModel();
  // Finds the head by its label and asks for the role directly, with nothing painted. The -1 tells
  // a missing head from one that counts 0.
  const auto headBad = [&](const QString& label) {
    for (int i = 0; i < rows->rowCount(); ++i)
      if (rows->rows()[i].kind == ListRow::day && rows->rows()[i].text == label)
        return rows->index(i).data(nork::MeetingListModel::BadRole).toInt();
    return -1;
  };
  // The head counts meetings, not issues: the counter gives 2 for the first file and 0 for the
  // second, and the head says 1.
  EXPECT_EQ(headBad("Сьогодні"), 1);
  // Compared as a set, so order and repeated questions do not matter. The meeting of 10 March is
  // absent because its head has not been read yet.
  EXPECT_EQ(QSet<QString>(asked.cbegin(), asked.cend()), (QSet<QString>{a, b}));
  EXPECT_EQ(headBad("10.03.2025"), 0);
  // The red counter's tooltip; a clean day has none.
  const auto headTip = [&](const QString& label) {
    for (int i = 0; i < rows->rowCount(); ++i)
      if (rows->rows()[i].kind == ListRow::day && rows->rows()[i].text == label)
        return rows->index(i).data(Qt::ToolTipRole).toString();
    // A missing head gives "?", which cannot pass for a head with an empty tooltip.
    return QString("?");
  };
  EXPECT_EQ(headTip("Сьогодні"), "Неправильно оформлених зустрічей: 1");
  EXPECT_EQ(headTip("10.03.2025"), "");

  QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
  bad.insert(b);
  side.refresh();
  // The refresh sends no change although a second file turned bad, yet the next read gives 2. The
  // count is therefore worked out anew when asked for, not kept from the earlier read.
  EXPECT_EQ(changed.size(), 0);
  EXPECT_EQ(headBad("Сьогодні"), 2);
}

TEST_F(SidebarTest, ClickingADayHeadFoldsItAndTheFoldSurvivesANewModel) {
  meeting("2025-03-14 09-00 — Сьогоднішня");
  meeting("2025-03-13 09-00 — Вчорашня");
  {
    // The inner scope destroys the first sidebar and model, so the second pair cannot take the
    // folds from live objects.
    auto m = model();
    Sidebar side(*m, [](bool) {});
    // The list needs a size and a layout before visualRect gives rectangles that can be clicked.
    side.resize(Sidebar::width, 900);
    side.show();
    QListView* list = side.list();
    const auto rows = side.list()->rowsModel()->rows();
    ASSERT_EQ(rows[3].key, "d|Не внесено в НОРК2025-03-13");
    ASSERT_FALSE(rows[3].open);
    // The lower head is clicked first. Opening yesterday adds a row below it and leaves today's
    // head at index 1; folding today first would remove its meeting and move yesterday's head from
    // 3 to 2.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(3, 0)).center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(1, 0)).center());
    QCoreApplication::processEvents();
    side.refresh();
  }
  // What a restart reads back from the user defaults.
  auto again = model();
  Sidebar side(*again, [](bool) {});
  QStringList heads;
  for (const ListRow& r : side.list()->rowsModel()->rows())
    if (r.kind == ListRow::day) heads << r.text + (r.open ? "+" : "-");
  // Both states are the reverse of the default, where today is open and older days are folded, so
  // they can only come from what was stored.
  EXPECT_EQ(heads, QStringList({"Сьогодні-", "Вчора+"}));
}

TEST_F(SidebarTest, ClickingAMeetingSelectsItAndClosesTheBoard) {
  const QString t = meeting("2025-03-14 09-00 — Сьогоднішня");
  auto m = model();
  // The board is opened first so that the click has something to close.
  m->showAll.set(true);
  Sidebar side(*m, [](bool) {});
  side.resize(Sidebar::width, 900);
  side.show();
  QListView* list = side.list();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualRect(list->model()->index(2, 0)).center());
  EXPECT_EQ(m->selected(), t);
  EXPECT_FALSE(m->showAll());
  // The row drags its transcript's file name for the folder list.
  std::unique_ptr<QMimeData> data(list->model()->mimeData({list->model()->index(2, 0)}));
  // mimeData hands its result to the caller, which is why a unique_ptr holds it, and a null result
  // has to stop the test before it is read.
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text(), "2025-03-14 09-00 — Сьогоднішня.txt");
}

TEST_F(SidebarTest, MiniCalendarOnlyAbove820AndImportErrorFollowsTheModel) {
  auto m = model();
  Sidebar side(*m, [](bool) {});
  auto* calendar = new QLabel("календар");
  side.setPlace(nork::SidebarPlace::miniCalendar, calendar);
  side.show();
  // The pane is 54 pixels shorter than the sidebar, so 874 gives a pane of exactly 820, the last
  // height without the calendar, and 875 gives 821, the first with it.
  side.resize(Sidebar::width, 820 + 54);
  EXPECT_EQ(side.pane()->height(), 820);
  EXPECT_FALSE(side.tall());
  EXPECT_FALSE(calendar->isVisibleTo(&side));
  side.resize(Sidebar::width, 821 + 54);
  EXPECT_TRUE(side.tall());
  EXPECT_TRUE(calendar->isVisibleTo(&side));

  EXPECT_FALSE(side.importError()->isVisibleTo(&side));
  m->importError.set("Не вдалося прочитати файл");
  // Waiting runs the event loop, so the label may follow the model at once or through a queued
  // update.
  ASSERT_TRUE(QTest::qWaitFor([&] { return side.importError()->isVisibleTo(&side); }, 2000));
  EXPECT_EQ(side.importError()->text(), "Не вдалося прочитати файл");
  m->importError.set("");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !side.importError()->isVisibleTo(&side); }, 2000));
}

TEST_F(SidebarTest, QuarantineCountsShowsEmptyAndCountsDown) {
  auto m = model();
  Sidebar side(*m, [](bool) {});
  side.show();
  EXPECT_EQ(side.trashToggle()->text(), "▸ Карантин · 0");
  EXPECT_FALSE(side.trashEmpty()->isVisibleTo(&side));
  side.trashToggle()->click();
  side.refresh();
  EXPECT_EQ(side.trashToggle()->text(), "▾ Карантин · 0");
  EXPECT_TRUE(side.trashEmpty()->isVisibleTo(&side));

  const QDateTime now = QDateTime::currentDateTimeUtc();
  // The title is stored under the name with ".txt", while the quarantine entry below has the name
  // without it; the row must still find "Планування".
  m->titles.update([](nork::TextMap& t) { t.insert("2025-03-01 10-00 — Нарада.txt", "Планування"); });
  // The last number is the time left in seconds. 90060 is a little over a day of 86400 and reads
  // as 1 day, and 30 is shown as 1 minute, not as 0. The prefix makes the second entry an audio
  // file.
  m->trash.set({{"2025-03-01 10-00 — Нарада", now, 90000 + 60}, {nork::audioPrefix + "запис.m4a", now, 30}});
  side.refresh();
  EXPECT_EQ(side.trashToggle()->text(), "▾ Карантин · 2");
  EXPECT_FALSE(side.trashEmpty()->isVisibleTo(&side));
  QStringList lines;
  // Only direct children are taken, one per entry; a deeper search could report the same title
  // again through a nested widget.
  for (QWidget* row :
       side.trashBlock()->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (auto* title = dynamic_cast<nork::WrappedText*>(row->findChild<QWidget*>("title")))
      lines << title->text();
    if (auto* left = row->findChild<QLabel*>("countdown")) lines << left->text();
  }
  EXPECT_EQ(lines, QStringList({"Планування", "Видалиться через 1 дн.", "Аудіо · запис.m4a",
                                "Видалиться через 1 хв."}));
}

// Folders, tags and meetings scroll as one list: thirty folders keep their
// rows whole and push the meetings down, where a scroll of that list (the
// wheel over the meetings too) brings them into sight.
// At the window's least height, the open quarantine beside recordings that
// wait for recognition leaves the library the larger share: its rows stay in
// sight and the quarantine scrolls its own.
TEST_F(SidebarTest, AtTheLeastHeightTheOpenQuarantineLeavesTheLibraryTheLargerShare) {
  meeting("2025-03-14 09-00 — Нарада відділу");
  auto m = model();
  m->importing.set(
      {{"2025-03-14 12-00 — Запис", "Запис", "x.m4a"}, {"2025-03-14 13-00 — Другий", "Другий", "y.m4a"}});
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QList<nork::TrashItem> trash;
  for (int i = 0; i < 6; ++i)
    trash.append({QString("2025-03-0%1 10-00 — Видалена нарада").arg(i + 1), now, 86400.0});
  m->trash.set(trash);
  m->showTrash.set(true);
  // The look is set before the sidebar is built, so the heights below are measured with it.
  setLook(*qApp);
  Sidebar side(*m, [](bool) {});
  side.resize(Sidebar::width, 620);
  side.show();
  side.refresh();
  // Pending layout work has to run before any height is read.
  QCoreApplication::processEvents();
  ASSERT_TRUE(side.trashBlock()->isVisible());
  EXPECT_GT(side.library()->viewport()->height(), side.trashBlock()->height());
  EXPECT_GE(side.library()->viewport()->height(), 3 * 44) << "room for three rows at least";
  EXPECT_TRUE(side.trashBlock()->verticalScrollBar()->isVisible());
}

TEST_F(SidebarTest, ThirtyFoldersAndTheMeetingsScrollAsOneList) {
  // Four meetings, at 09 to 12 o'clock. arg() fills both places marked %1, so the hour appears in
  // the time and in the title.
  for (int h = 9; h < 13; ++h)
    meeting(QString("2025-03-14 %1-00 — Нарада відділу %1").arg(h, 2, 10, QChar('0')));
  auto m = model();
  m->lib.update([](nork::Library& l) {
    for (int i = 0; i < 30; ++i)
      l.folders.append({QString("F%1").arg(i), QString("Відділ продажу №%1").arg(i + 1)});
  });
  const QDateTime now = QDateTime::currentDateTimeUtc();
  QList<nork::TrashItem> trash;
  for (int i = 0; i < 6; ++i)
    trash.append(
        {QString("2025-03-0%1 10-00 — Видалена нарада з довгою назвою").arg(i + 1), now, 86400.0 * 3});
  m->trash.set(trash);
  m->showTrash.set(true);
  setLook(*qApp);
  Sidebar side(*m, [](bool) {});
  auto* folders = new nork::Folders(*m);
  side.setFolders(folders);
  side.setTagBar(new nork::TagBar(*m));
  // The pane at the window's first height, 760.
  side.resize(Sidebar::width, 760);
  side.show();
  side.refresh();
  QScrollArea* library = side.library();
  nork::MeetingList* list = side.list();
  // The list takes its rows' height, then the column around it grows.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return list->height() > 0 && library->widget()->height() >= list->geometry().bottom(); }, 5000));

  ASSERT_EQ(folders->rows().size(), 30);
  for (const nork::FolderRow* row : folders->rows()) {
    // A row squeezed by the layout would be lower than its size hint, and a narrower one would cut
    // its content.
    EXPECT_EQ(row->height(), row->sizeHint().height()) << row->title().toStdString();
    EXPECT_GE(row->width(), row->sizeHint().width()) << row->title().toStdString() << " is cut";
  }
  // The meeting list is as tall as its rows and never scrolls by itself.
  const int rows = list->rowsModel()->rowCount();
  const QRect last = list->visualRect(list->model()->index(rows - 1, 0));
  // QRect::bottom() is the last pixel row inside the rectangle, so the full height is one more: a
  // row from 0 with height 44 has its bottom at 43.
  EXPECT_EQ(list->height(), last.bottom() + 1);
  EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);

  // Today's meetings lie below the fold; the one list scrolls to them.
  QScrollBar* bar = library->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  int first = -1;
  for (int i = 0; i < rows && first < 0; ++i)
    if (list->rowsModel()->rows()[i].kind == ListRow::meeting) first = i;
  ASSERT_GE(first, 0);
  // Maps the row into the library's viewport and tests its first and last pixel rows, so a row cut
  // by either edge does not count as in sight.
  const auto inSight = [&](int row) {
    const QRect r = list->visualRect(list->model()->index(row, 0));
    const QPoint top = list->viewport()->mapTo(library->viewport(), r.topLeft());
    return library->viewport()->rect().contains(top) &&
           library->viewport()->rect().contains(top + QPoint(0, r.height() - 1));
  };
  EXPECT_FALSE(inSight(first));
  const QPoint over = list->visualRect(list->model()->index(0, 0)).center();
  // Each turn is one wheel notch down, -120 in Qt's units. The limit of 40 ends the loop if the
  // wheel does not scroll, and the check after it then fails.
  for (int i = 0; i < 40 && !inSight(first); ++i) {
    QWheelEvent wheel(QPointF(over), QPointF(list->viewport()->mapToGlobal(over)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &wheel);
  }
  EXPECT_TRUE(inSight(first)) << "the wheel over the meetings did not scroll the list";

  // The quarantine's rows keep "Відновити" clear of its scroll bar.
  ASSERT_TRUE(side.trashBlock()->isVisible());
  QScrollBar* trashBar = side.trashBlock()->verticalScrollBar();
  ASSERT_TRUE(trashBar->isVisible());
  // A long title takes two lines at most and ends in "…".
  auto* title = dynamic_cast<nork::WrappedText*>(side.trashBlock()->widget()->findChild<QWidget*>("title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->lines().size(), 2);
  EXPECT_TRUE(title->lines().last().endsWith("…")) << title->lines().join('|').toStdString();
  const int barLeft = trashBar->mapTo(side.trashBlock(), QPoint()).x();
  for (QAbstractButton* restore : side.trashBlock()->widget()->findChildren<QAbstractButton*>()) {
    // Button and bar are both measured in the quarantine block's coordinates; the button's last
    // pixel must lie left of the bar's first.
    const QRect at(restore->mapTo(side.trashBlock(), QPoint()), restore->size());
    EXPECT_LT(at.right(), barLeft) << "under the scroll bar";
  }
  // Pictures are saved only when the variable names a folder: one at the top of the list and one
  // at its end.
  if (const QByteArray keep = qgetenv("NORK_TEST_SNAPSHOTS"); !keep.isEmpty()) {
    bar->setValue(0);
    side.grab().save(QString(keep) + "/sidebar_30_folders.png");
    bar->setValue(bar->maximum());
    side.grab().save(QString(keep) + "/sidebar_30_folders_end.png");
  }
}

TEST_F(SidebarTest, WorkspaceMenuMarksOnlyTheCurrentWorkspace) {
  auto m = model();
  Sidebar side(*m, [](bool) {});
  QMenu* menu = side.workspaceMenu()->menu();
  // The signal a menu gives before opening is sent by hand, so its actions are read as a user
  // would find them, without a popup on screen.
  Q_EMIT menu->aboutToShow();
  int marked = 0;
  for (QAction* a : menu->actions())
    if (a->text().startsWith("✓ ")) {
      ++marked;
      EXPECT_EQ(a->text(), "✓ " + m->wsName(m->workspace));
    }
  // The loop alone would pass with no mark at all, so the marks are counted too.
  EXPECT_EQ(marked, 1);
  EXPECT_EQ(menu->actions().size(), nork::workspaces.size());
  // The face is the name alone; the chevron is drawn after it, not typed.
  EXPECT_EQ(side.workspaceMenu()->text(), m->wsName(m->workspace));
}

}  // namespace
