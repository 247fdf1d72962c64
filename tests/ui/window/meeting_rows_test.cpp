// The sidebar's meeting rows: what each row holds, how it looks (rendered),
// the pending rows' state, and what a row gives to a drag and its menu.

#include <gtest/gtest.h>

#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QTest>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "file_fixture.h"
#include "model/model.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/kit/colors.h"
#include "ui/window/meeting_drag.h"
#include "ui/window/meeting_list.h"
#include "ui/window/meeting_rows.h"
#include "ui/window/sidebar.h"

namespace {

using nork::Importing;
using nork::ListRow;
using nork::Model;

// The stem in work is compared with the item's first field before its third field, the file, is
// looked at. An empty file means the item is still converting. The wheel stands still in one case
// here: a file is waiting and the working stem is empty.
TEST(PendingState, RecognisedNowThenQueuedThenConvertingAndWhetherItsWheelTurns) {
  struct Case {
    const char* why;
    Importing item;
    QString working;
    QString state;
    bool moves;
  };
  const QList<Case> cases = {
      {"the stem in work wins even without a file", {"a", "a.m4a", ""}, "a", "Розпізнається…", true},
      {"the stem in work with its file", {"a", "a.m4a", "a.m4a"}, "a", "Розпізнається…", true},
      {"a file waits behind another recognition",
       {"a", "a.mp4", "a.m4a"},
       "b",
       "У черзі на розпізнавання",
       true},
      {"a file waits with no recogniser at work",
       {"a", "a.mp4", "a.m4a"},
       "",
       "У черзі на розпізнавання",
       false},
      {"no file yet: still converting", {"a", "a.mp4", ""}, "b", "Обробляю файл…", true},
      {"nothing in work, converting", {"a", "a.mp4", ""}, "", "Обробляю файл…", true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nork::pendingState(c.working, c.item), c.state) << c.why;
    EXPECT_EQ(nork::pendingMoves(c.working, c.item), c.moves) << c.why;
  }
}

// Each test gets its own temporary home, with the globals installed before a path is built from
// them. Put the meetings on disk with meeting() before calling model(), because model() reloads
// once and returns the result.
class MeetingRows : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("stev"); }

  // The returned path is also the key of the meeting's row, while titles and library items are
  // keyed by the bare file name.
  QString meeting(const QString& stem) {
    return nork::test::put(nork::globals().folder + "/" + stem + ".txt", "[00:01] Текст.\n");
  }
  std::unique_ptr<Model> model(int issues = 0) {
    auto m = std::make_unique<Model>();
    // The day is pinned to 14 March 2025 because today's group is open by default. Meetings of
    // that date therefore have rows without any flip. Both hooks are set before the reload, so it
    // does not run with the defaults.
    m->today = [] { return QDate(2025, 3, 14); };
    m->issueCounter = [issues](const QString&) { return issues; };
    m->reload();
    return m;
  }
  // Tags the meeting with `n` new tags, named by their number.
  static void tag(Model& m, const QString& t, int n) {
    // Names start again from 1 on each call, so tags of two meetings can share a name; compare
    // them by id or as whole tags.
    m.lib.update([&](nork::Library& lib) {
      for (int i = 1; i <= n; ++i) {
        nork::Tag tag;
        tag.name = QString("Тег номер %1").arg(i);
        tag.color = 0x2563EB;
        lib.tags << tag;
        lib.items[nork::fileNameOf(t)].tags << tag.id;
      }
    });
  }
  static ListRow rowOf(Model& m, const QString& key) {
    // Rows are built afresh and returned by value, so a row fetched earlier does not follow later
    // changes to the model: ask again after each one. If the key is not listed, the test is marked
    // as failed and goes on with an empty row.
    for (const ListRow& r : nork::listRows(m))
      if (r.key == key) return r;
    ADD_FAILURE() << "no row " << key.toStdString();
    return {};
  }

  nork::test::TempHome home;
};

TEST_F(MeetingRows, FactsFileLineAndHubMarkFollowTheStores) {
  const QString plain = meeting("2025-03-14 09-00 — Планування");
  const QString odd = meeting("нотатки без дати");
  auto m = model();

  ListRow r = rowOf(*m, plain);
  EXPECT_EQ(r.text, "Планування");
  // The date and time come from the head of the file name, "2025-03-14 09-00".
  EXPECT_EQ(r.detail, "14.03.2025, 09:00");
  EXPECT_EQ(r.hubKind, "");
  EXPECT_FALSE(r.inHub);
  EXPECT_EQ(r.fileLine, "") << "no stored title, no second name";
  EXPECT_TRUE(r.tags.isEmpty());

  // The stored title takes over the row's text, and the name from the file moves to the second
  // line. The name given to markSynced, "Нарада", does not replace the stored title.
  m->titles.update(
      [&](nork::NameMap& titles) { titles.insert(nork::fileNameOf(plain), "Нарада з клієнтом"); });
  m->markSynced(plain, {7, "Нарада", "2025-03-14", QDateTime::currentDateTime(), QString("Синхрон"), {}, {}});
  r = rowOf(*m, plain);
  EXPECT_EQ(r.text, "Нарада з клієнтом");
  EXPECT_EQ(r.fileLine, "Планування");
  EXPECT_EQ(r.hubKind, "Синхрон");
  EXPECT_TRUE(r.inHub);

  // A stem off the date convention has no when text; a link without a kind shows no kind.
  m->markSynced(odd, {8, "", "", QDateTime::currentDateTime(), std::nullopt, {}, {}});
  // The meeting is now in the synced section, in a group named by the first ten characters of its
  // stem, "нотатки бе". That group is not today's and starts closed, so without this flip rowOf
  // would find no row.
  m->flipped.update([](nork::TextSet& s) { s.insert("Внесено в НОРКнотатки бе"); });
  r = rowOf(*m, odd);
  EXPECT_EQ(r.detail, "");
  EXPECT_EQ(r.hubKind, "");
  EXPECT_TRUE(r.inHub);
  // The arguments after the row are its issue count and its width. A part that the row lacks comes
  // back as an empty rectangle.
  const nork::RowGeometry g = nork::Row::geometry(r, 0, 226);
  EXPECT_TRUE(g.when.isEmpty());
  EXPECT_TRUE(g.kind.isEmpty());
  EXPECT_FALSE(g.inHub.isEmpty());
}

TEST_F(MeetingRows, KalynNeverShowsTheHubMark) {
  // This replaces the globals from SetUp, so it has to come before the meeting's path is built and
  // the model is made.
  home.installGlobals("kalyn");
  const QString t = meeting("2025-03-14 09-00 — Нарада");
  auto m = model();
  m->markSynced(t, {7, "Нарада", "2025-03-14", QDateTime::currentDateTime(), QString("Синхрон"), {}, {}});
  // Without this flag the test would pass when the meeting had no row at all, since the checks sit
  // inside the loop.
  bool found = false;
  for (const ListRow& r : nork::listRows(*m)) {
    if (r.key != t) continue;
    found = true;
    EXPECT_FALSE(r.inHub);
    EXPECT_EQ(r.hubKind, "Синхрон");
  }
  EXPECT_TRUE(found);
}

TEST_F(MeetingRows, ThreeTagsShowAllAndMoreShowThreeAndTheUnsplitChipLeads) {
  const QString three = meeting("2025-03-14 09-00 — Три");
  const QString four = meeting("2025-03-14 10-00 — Чотири");
  auto m = model();
  tag(*m, three, 3);
  tag(*m, four, 4);
  // The second argument is the number of issues. Three tags fit exactly, so `more` stays false; a
  // fourth is cut and sets it.
  nork::RowTags shown = nork::rowTags(rowOf(*m, three).tags, 0);
  EXPECT_EQ(shown.shown.size(), 3);
  EXPECT_FALSE(shown.more);
  shown = nork::rowTags(rowOf(*m, four).tags, 0);
  EXPECT_EQ(shown.shown.size(), 3);
  EXPECT_TRUE(shown.more);

  // Three tags and the unsplit chip make four, so the chip, two tags and the `more` mark are
  // shown. The chip appears once, whatever the number of issues.
  shown = nork::rowTags(rowOf(*m, three).tags, 2);
  ASSERT_EQ(shown.shown.size(), 3);
  EXPECT_EQ(shown.shown.first(), nork::unsplitTag);
  EXPECT_TRUE(shown.more) << "the unsplit chip counts towards the four";
  EXPECT_TRUE(nork::rowTags({}, 0).shown.isEmpty());

  // Most used first: a tag the library uses more leads.
  const nork::Tag last = m->lib().tags.last();  // the fourth tag of `four`
  // This tag now has two uses against one for each of the others, which moves it from last to
  // first. The second use belongs to a file that is not on disk, so the count comes from the
  // library's entries.
  m->lib.update([&](nork::Library& lib) { lib.items["інша нарада.txt"].tags << last.id; });
  EXPECT_EQ(rowOf(*m, four).tags.first(), last);
  EXPECT_EQ(rowOf(*m, four).tags.size(), 4);
  EXPECT_EQ(nork::rowTags({}, 1).shown, QList<nork::Tag>{nork::unsplitTag});
}

TEST_F(MeetingRows, IssuesAreCountedAsARowIsDrawnAndANewCountRelaysTheRow) {
  const QString t = meeting("2025-03-14 09-00 — Нарада");
  auto m = model();
  int issues = 0;
  QStringList asked;
  // The counter is replaced after model() has done its reload, so `asked` holds just the questions
  // that the list causes.
  m->issueCounter = [&](const QString& meeting) {
    asked << meeting;
    return issues;
  };
  nork::MeetingList list(*m);
  list.resize(226, 600);
  list.refresh();
  EXPECT_TRUE(asked.isEmpty()) << "a refresh reads no meeting's files";
  int at = -1;
  // Section and day heads share the list with the meetings, so the index has to be looked up by
  // key.
  for (int i = 0; i < list.rowsModel()->rowCount(); ++i)
    if (list.rowsModel()->rows()[i].key == t) at = i;
  ASSERT_GE(at, 0);
  list.show();
  QCoreApplication::processEvents();
  // With no issues and no tags the row has no tag line, which makes this height the base for the
  // comparison below.
  const int clean = list.visualRect(list.model()->index(at, 0)).height();
  EXPECT_TRUE(asked.contains(t));

  // The meeting gets issues: the row grows a tag line with the unsplit chip.
  issues = 3;
  // Painting asks the counter again and now gets 3. The taller row may come only after further
  // events have run, so the next line polls for it instead of checking at once.
  list.viewport()->repaint();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list.visualRect(list.model()->index(at, 0)).height() > clean; }));
}

// Renders one row of the list as the sidebar shows it.
QImage renderRow(nork::MeetingList& list, int row) {
  // The rectangle is in viewport coordinates, so the list must already be laid out with the row
  // scrolled into view.
  const QRect r = list.visualRect(list.model()->index(row, 0));
  return list.viewport()->grab(r).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(MeetingRows, ARowWithManyTagsAndALongTitleStaysInItsWidth) {
  const QString t =
      meeting("2025-03-14 09-00 — Дуже довга назва наради про бюджет, планування відпусток і ремонт складу");
  // The model reports one issue for every meeting, so the unsplit chip joins the six tags and the
  // row gets its alarm bar. Title, tags, kind and hub mark then all compete for the same width.
  auto m = model(1);
  tag(*m, t, 6);
  m->markSynced(t, {7, "", "", QDateTime::currentDateTime(), QString("Виїзна нарада з клієнтом"), {}, {}});
  nork::Sidebar side(*m, [](bool) {});
  side.resize(nork::Sidebar::width, 900);
  side.show();
  QCoreApplication::processEvents();
  nork::MeetingList& list = *side.list();
  int at = -1;
  for (int i = 0; i < list.rowsModel()->rowCount(); ++i)
    if (list.rowsModel()->rows()[i].key == t) at = i;
  ASSERT_GE(at, 0);
  const ListRow& row = list.rowsModel()->rows()[at];
  const QRect shown = list.visualRect(list.model()->index(at, 0));
  // The issue count passed here has to match the one given to model(1), otherwise the geometry
  // would describe another row than the one on screen.
  const nork::RowGeometry g = nork::Row::geometry(row, 1, shown.width());
  EXPECT_EQ(g.title.size(), 2);
  EXPECT_TRUE(g.title.last().endsWith("…")) << g.title.last().toStdString();
  EXPECT_EQ(g.tags.size(), 3);
  EXPECT_FALSE(g.more.isEmpty());
  const QRectF inside(0, 0, shown.width(), g.size.height());
  for (const QRectF& part : QList<QRectF>{g.when, g.kind, g.inHub, g.more} + g.tags + g.titleLines)
    if (!part.isEmpty()) {
      EXPECT_TRUE(inside.contains(part)) << part.x() << "," << part.right();
    }
  EXPECT_GE(shown.height(), g.size.height()) << "the list gives the row the height it asks";

  const QImage image = renderRow(list, at);
  // With the variable set to a folder, the picture is kept there for a look by eye. The result of
  // saving is not checked and does not affect the test.
  if (const QByteArray keep = qgetenv("NORK_TEST_SNAPSHOTS"); !keep.isEmpty())
    image.save(QString(keep) + "/sidebar_row.png");
  // The alarm bar runs down the leading edge; the trailing edge of the
  // sidebar's list stays inside the rounded face.
  const QColor bar = image.pixelColor(1, image.height() / 2);
  // The limits leave room for the exact shade and for blending at the edge, yet still tell a red
  // bar from a light or navy background.
  EXPECT_GT(bar.red(), 180);
  EXPECT_LT(bar.green(), 100);
}

TEST_F(MeetingRows, TheOpenRowIsWhiteOnNavyUnlessTheBoardHidesTheSelection) {
  const QString t = meeting("2025-03-14 09-00 — Нарада");
  auto m = model();
  m->selected.set(t);
  EXPECT_TRUE(rowOf(*m, t).on);
  // The board puts out the light but keeps the selection: once it is off again, the row is lit
  // without `selected` being set a second time.
  m->showAll.set(true);
  EXPECT_FALSE(rowOf(*m, t).on) << "the board hides the selection";
  m->showAll.set(false);
  m->query.set("нарада");
  EXPECT_TRUE(rowOf(*m, t).on) << "a search leaves the row lit";
}

TEST_F(MeetingRows, PendingRowsTellTheirStateOpenAndRenameUnderTheComingName) {
  auto m = model();
  // The first item has no file and is the stem in work; the second has a file and waits behind it.
  m->importing.set(
      {{"2025-03-14 11-00 — Лекція", "лекція.mp4", ""}, {"2025-03-14 12-00 — Запис", "Запис", "x.m4a"}});
  m->working.set("2025-03-14 11-00 — Лекція");
  const QList<ListRow> rows = nork::listRows(*m);
  ASSERT_GE(rows.size(), 2);
  // Pending rows stand above the section heads, so the indexes 0 and 1 below are the two imports.
  EXPECT_EQ(rows[0].kind, ListRow::pending);
  EXPECT_EQ(rows[0].state, "Розпізнається…");
  EXPECT_EQ(rows[0].text, "Лекція");
  EXPECT_EQ(rows[1].state, "У черзі на розпізнавання");

  nork::Sidebar side(*m, [](bool) {});
  side.resize(nork::Sidebar::width, 900);
  side.show();
  nork::MeetingList& list = *side.list();
  // No such file exists yet. Selection, placement and title already use the coming path or its
  // file name, so they fit once the transcript arrives under it.
  const QString coming = nork::globals().folder + "/2025-03-14 11-00 — Лекція.txt";
  m->showAll.set(true);
  // One click both selects the coming transcript and closes the board. The board has to close,
  // because a row is not lit while it is open.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(list.model()->index(0, 0)).center());
  EXPECT_EQ(m->selected(), coming);
  EXPECT_FALSE(m->showAll());
  side.refresh();
  EXPECT_TRUE(list.rowsModel()->rows()[0].on);

  // The caller owns the data that mimeData returns, hence the unique_ptr.
  std::unique_ptr<QMimeData> data(list.model()->mimeData({list.model()->index(0, 0)}));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text(), "2025-03-14 11-00 — Лекція.txt");
  EXPECT_EQ(nork::droppedMeetings(data.get()), QList<QString>{"2025-03-14 11-00 — Лекція.txt"});

  // The menu: "Змінити назву" first, then the placement menus; both act on
  // the coming transcript's file name.
  QMenu menu;
  list.fillRowMenu(menu, list.visualRect(list.model()->index(0, 0)).center());
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[0]->text(), "Змінити назву");
  EXPECT_EQ(menu.actions()[1]->text(), "Папки");
  EXPECT_EQ(menu.actions()[2]->text(), "Теги");
  nork::test::ScriptedDialogs asks;
  // Answers are used in order: the first names the new folder, the second renames the meeting. The
  // two triggers below have to keep that order.
  asks.names = {QString("Лекції"), QString("Лекція з маркетингу")};
  const QList<QAction*> folders = menu.actions()[1]->menu()->actions();
  ASSERT_FALSE(folders.isEmpty());
  folders.last()->trigger();  // "Нова папка…"
  ASSERT_EQ(m->lib().folders.size(), 1);
  // The new folder is not just created: the pending meeting is filed in it at once.
  EXPECT_EQ(m->placement(coming).folders, QStringList{m->lib().folders[0].id});
  menu.actions()[0]->trigger();
  EXPECT_EQ(m->titles().value("2025-03-14 11-00 — Лекція.txt"), "Лекція з маркетингу");
  EXPECT_EQ(m->name(coming), "Лекція з маркетингу");
}

TEST_F(MeetingRows, AMeetingRowDragsItsFileNameInBothFormatsAndHeadsHaveNoMenu) {
  const QString t = meeting("2025-03-14 09-00 — Нарада");
  auto m = model();
  nork::MeetingList list(*m);
  list.resize(226, 600);
  list.show();
  list.refresh();
  int at = -1;
  for (int i = 0; i < list.rowsModel()->rowCount(); ++i)
    if (list.rowsModel()->rows()[i].key == t) at = i;
  ASSERT_GE(at, 0);
  std::unique_ptr<QMimeData> data(list.model()->mimeData({list.model()->index(at, 0)}));
  ASSERT_TRUE(data);
  // The drag carries the bare file name, not the path, because placements are keyed by it.
  EXPECT_EQ(data->text(), "2025-03-14 09-00 — Нарада.txt");
  EXPECT_TRUE(data->hasFormat(nork::meetingNamesMime));

  QMenu head;
  // Nothing is being imported here, so row 0 is a section head and not a pending row.
  list.fillRowMenu(head, list.visualRect(list.model()->index(0, 0)).center());
  EXPECT_TRUE(head.isEmpty()) << "a section head has no menu";
  QMenu row;
  list.fillRowMenu(row, list.visualRect(list.model()->index(at, 0)).center());
  ASSERT_EQ(row.actions().size(), 3);
  EXPECT_EQ(row.actions()[0]->text(), "Змінити назву");
}

}  // namespace
