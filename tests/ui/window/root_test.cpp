/*
 * Checks the main window by changing fields of a model on a temporary home and reading back which
 * area, page and side pane the window shows. The tests of areas and panes call `refresh()` after a
 * change, so the outcome can be read at once; slides, fades, the card's close button and file
 * imports finish later and are awaited with `qWaitFor`. The fixture hands a fresh home and model
 * to each test, and each builds its window as a local on that model, so the window is gone before
 * the model it refers to.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QScreen>
#include <QTest>

#include "core/defaults.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "model/model.h"
#include "temp_home.h"
#include "ui/board/task_card.h"
#include "ui/calendar/calendar_view.h"
#include "ui/kit/chips.h"
#include "ui/kit/growing_edit.h"
#include "ui/meeting/chat_view.h"
#include "ui/meeting/detail.h"
#include "ui/window/open_task_count.h"
#include "ui/window/root.h"
#include "ui/window/search_view.h"
#include "ui/window/side_rail.h"
#include "ui/window/sidebar.h"

namespace {

using nork::MainArea;
using nork::Model;
using nork::Pane;
using nork::Root;

// The members' order matters: they are destroyed last to first, so the model goes while its home
// still stands.
class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The globals are installed before the model is built, so the model starts out on the test's
    // home.
    home.installGlobals("stev");
    m = std::make_unique<Model>();
  }
  nork::test::TempHome home;
  std::unique_ptr<Model> m;
};

TEST_F(RootTest, MainAreaFollowsTheModelAndKeepsTheMeetingPageForEveryMeeting) {
  Root root(*m);
  root.resize(1180, 760);
  // Read with no `refresh()` before it: the constructor alone has to settle on the empty area.
  EXPECT_EQ(root.area(), MainArea::empty);
  EXPECT_EQ(root.page()->findChild<QLabel*>("emptyText")->text(), "Ще немає записів");
  // The window isn't shown in this test, so `isVisible()` would be false for any child.
  // `isVisibleTo(&root)` asks whether the label would show if the window did.
  EXPECT_TRUE(root.page()->findChild<QLabel*>("emptyText")->isVisibleTo(&root));
  // A recording waiting for recognition in the sidebar: the library is not empty.
  m->importing.set({{"2025-03-14 12-00 — Запис", "Запис", "x.m4a"}});
  root.refresh();
  EXPECT_FALSE(root.page()->findChild<QLabel*>("emptyText")->isVisibleTo(&root));
  m->importing.set({});
  root.refresh();
  EXPECT_TRUE(root.page()->findChild<QLabel*>("emptyText")->isVisibleTo(&root));
  // No file is written under either path: the meeting page follows the selection alone.
  const QString t = nork::globals().folder + "/2025-03-14 09-00 — Нарада.txt";
  const QString other = nork::globals().folder + "/2025-03-15 10-00 — Звіт.txt";
  m->selected.set(t);
  root.refresh();
  nork::Detail* page = root.meetingPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(root.page(), page);
  EXPECT_EQ(page->transcript(), t);
  m->tab.set(nork::MeetingTab::longDescription);  // not a navigation field: the page stays
  root.refresh();
  EXPECT_EQ(root.page(), page);
  m->selected.set(other);
  root.refresh();
  EXPECT_EQ(root.page(), page) << "another meeting keeps the page";
  EXPECT_EQ(page->transcript(), other);

  // The selection stays on `other` through the next steps; the other areas only cover it.
  m->showAll.set(true);
  root.refresh();
  EXPECT_EQ(root.page()->objectName(), "allTasks");
  EXPECT_FALSE(page->isVisible());
  EXPECT_EQ(page->transcript(), "") << "away from it, its views start afresh";
  // `showAll` is still true here, so three areas compete at the next refresh. Search wins while
  // the query has text, then the calendar, then all tasks, and the selected meeting comes last.
  m->showCal.set(true);
  m->query.set("план");
  root.refresh();
  EXPECT_EQ(root.area(), MainArea::search);
  EXPECT_NE(qobject_cast<nork::SearchView*>(root.page()), nullptr);
  m->query.set("");
  root.refresh();
  EXPECT_EQ(root.area(), MainArea::calendar);
  EXPECT_NE(dynamic_cast<nork::CalendarView*>(root.page()), nullptr);
  // The page takes the width between the sidebar and the edge.
  EXPECT_EQ(root.page()->geometry(), QRect(nork::Sidebar::width, 0, 1180 - nork::Sidebar::width, 760));

  // With both flags down and the query empty, the untouched selection decides again: the same page
  // object returns and gets back the transcript it had lost.
  m->showCal.set(false);
  m->showAll.set(false);
  root.refresh();
  EXPECT_EQ(root.page(), page);
  EXPECT_EQ(page->transcript(), other);
}

// The panel's width on top of the page's, as far as the screen allows.
QSize widenedMinimum(const QWidget& root) {
  // 1520 is the plain minimum of 1120 plus the pane's 400. A screen 1920 wide gives 1520, one of
  // 1366 gives 1366, and one of 1024 still gives 1120, since the outer `max` keeps the plain
  // minimum.
  return {std::max(1120, std::min(1520, root.screen()->availableGeometry().width())), 620};
}

TEST_F(RootTest, PaneShowsTheChatOrTheCardAndTheWindowWidensForEither) {
  Root root(*m);
  root.resize(1520, 760);
  const QString t = nork::test::put(nork::globals().folder + "/2025-03-14 09-00 — Нарада.txt", "x");
  const nork::MeetItem task("task", true, "Кошторис — обладнання", "");
  ASSERT_TRUE(m->saveItems(t, {task}).ok());
  // The transcript was written to disk past the model, so the model reads the folder again before
  // the meeting is selected.
  m->reload();
  m->selected.set(t);
  m->chatOpen.set(true);
  root.refresh();
  EXPECT_EQ(root.paneKind(), Pane::chat);
  auto* chat = dynamic_cast<nork::ChatView*>(root.paneContent());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->transcript(), t);
  // The pane takes the right 400 pixels at full height, which leaves 1120 for the rest: as much as
  // the window's minimum without a pane.
  EXPECT_EQ(root.pane()->geometry(), QRect(1520 - 400, 0, 400, 760));

  // A card closes the chat and takes the pane, as wide.
  m->card.set(nork::CardRef{t, task.id});
  root.refresh();
  EXPECT_FALSE(m->chatOpen());
  EXPECT_EQ(root.paneKind(), Pane::card);
  auto* card = dynamic_cast<nork::TaskCardPanel*>(root.paneContent());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->titleField()->toPlainText(), "Кошторис — обладнання");
  EXPECT_EQ(root.pane()->geometry(), QRect(1520 - 400, 0, 400, 760));
  // Geometry is relative to the parent, so an origin of 0, 0 means that the card begins at the
  // pane's own corner.
  EXPECT_EQ(card->geometry(), QRect(0, 0, 400, 760));
  EXPECT_EQ(root.minimumSize(), widenedMinimum(root));

  // Another task gets a fresh card; a task that is gone says so.
  m->card.set(nork::CardRef{t, "a"});
  root.refresh();
  auto* other = dynamic_cast<nork::TaskCardPanel*>(root.paneContent());
  ASSERT_NE(other, nullptr);
  // The meeting's only saved task has another id, so "a" finds nothing. The pane still opens, and
  // its card shows the notice instead of a task.
  EXPECT_EQ(other->ref().id, "a");
  EXPECT_TRUE(other->missing()->isVisibleTo(other));

  // The chat of nothing selected: no pane, yet the window stays wide. (A
  // card closes the chat, so it is opened again.)
  m->card.set(std::nullopt);
  m->selected.set(std::nullopt);
  m->chatOpen.set(true);
  root.refresh();
  EXPECT_EQ(root.paneKind(), Pane::none);
  EXPECT_FALSE(root.pane()->isVisibleTo(&root));
  // The wide minimum goes with `chatOpen`, not with a visible pane: it holds here with no pane at
  // all and drops only once the flag is cleared below.
  EXPECT_EQ(root.minimumSize(), widenedMinimum(root));
  m->chatOpen.set(false);
  root.refresh();
  EXPECT_EQ(root.minimumSize(), QSize(1120, 620));
}

// Opening the chat closes a card; the card's own "✕" closes it.
TEST_F(RootTest, TheChatAndTheCardCloseEachOther) {
  Root root(*m);
  root.resize(1520, 760);
  const QString t = nork::test::put(nork::globals().folder + "/2025-03-14 09-00 — Нарада.txt", "x");
  const nork::MeetItem task("task", true, "Звіт", "");
  ASSERT_TRUE(m->saveItems(t, {task}).ok());
  m->reload();
  m->selected.set(t);
  m->card.set(nork::CardRef{t, task.id});
  root.refresh();
  ASSERT_EQ(root.paneKind(), Pane::card);
  // One press of "Чат" shows the chat.
  m->chatOpen.set(true);
  // The card is still set when the chat is opened, and the chat wins; in the test above the chat
  // was open and the card won. What was opened last decides, not a fixed rank between the two.
  root.refresh();
  EXPECT_FALSE(m->card().has_value());
  EXPECT_EQ(root.paneKind(), Pane::chat);
  auto* chat = dynamic_cast<nork::ChatView*>(root.paneContent());
  ASSERT_NE(chat, nullptr);
  EXPECT_EQ(chat->transcript(), t);

  m->card.set(nork::CardRef{t, task.id});
  root.refresh();
  auto* card = dynamic_cast<nork::TaskCardPanel*>(root.paneContent());
  ASSERT_NE(card, nullptr);
  card->closeButton()->click();
  // Nothing calls `refresh()` after the click, so the window has to take up the change by itself
  // while the event loop runs.
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.paneKind() == Pane::none; }));
  EXPECT_FALSE(root.pane()->isVisibleTo(&root));
  EXPECT_EQ(root.minimumSize(), QSize(1120, 620));
}

TEST_F(RootTest, DropShowsTheHintAndImportsEveryFileOnce) {
  Root root(*m);
  root.resize(1180, 760);
  root.show();
  QList<QUrl> urls;
  for (const char* name : {"перша.txt", "друга.txt", "третя.txt"})
    urls << QUrl::fromLocalFile(nork::test::put(home.file("вхідні/" + QString(name)), "Текст наради."));
  // The drag events keep only a pointer to this data, so it has to outlive them all.
  QMimeData data;
  data.setUrls(urls);

  // The events are sent straight to the window, with no real drag behind them, so the test needs
  // no mouse.
  QDragEnterEvent enter(QPoint(600, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&root, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(root.dropping());
  EXPECT_TRUE(root.dropHint()->isVisible());
  auto* fade = static_cast<QGraphicsOpacityEffect*>(root.dropHint()->graphicsEffect());
  ASSERT_TRUE(QTest::qWaitFor([&] { return fade->opacity() == 1.0; }, 2000));

  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(&root, &leave);
  // `dropping()` turns false at once, while the hint goes out of sight later; hence the separate
  // wait for it.
  EXPECT_FALSE(root.dropping());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !root.dropHint()->isVisible(); }, 2000));

  // The leave ended the first drag, so the window gets an enter again before the drop, as in a
  // real one.
  QCoreApplication::sendEvent(&root, &enter);
  QDropEvent drop(QPointF(600, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&root, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_FALSE(root.dropping());
  const auto transcripts = [&] {
    return QDir(nork::globals().folder).entryList({"*.txt"}, QDir::Files).size();
  };
  // The import goes on after the drop event returns, so the transcripts folder is counted again
  // until it holds three files. On a timeout the message gives the count reached.
  ASSERT_TRUE(QTest::qWaitFor([&] { return transcripts() == 3; }, 30000)) << transcripts();
}

TEST_F(RootTest, CtrlBackslashSwapsSidebarAndRailAndIsRemembered) {
  Root root(*m);
  root.resize(1180, 760);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  EXPECT_FALSE(root.sideHidden());
  EXPECT_TRUE(root.sidebar()->isVisible());
  QTest::keyClick(&root, Qt::Key_Backslash, Qt::ControlModifier);
  EXPECT_TRUE(root.sideHidden());
  EXPECT_EQ(nork::openDefaults()->value("sideHidden"), QVariant(true));
  // `sideHidden()` and the stored setting change with the key press, but the rail becomes visible
  // only when the slide is over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.rail()->isVisible(); }, 3000));
  EXPECT_FALSE(root.sidebar()->isVisible());
  EXPECT_EQ(root.page()->x(), nork::SideRail::width);

  // The rail's first button brings the sidebar back; a new window starts as left.
  root.rail()->showButton()->click();
  EXPECT_FALSE(root.sideHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return root.sidebar()->isVisible(); }, 3000));
  EXPECT_FALSE(root.rail()->isVisible());
  EXPECT_EQ(root.page()->x(), nork::Sidebar::width);
  // With `false` as the second argument the switch takes place without the slide, so nothing is
  // awaited before the next window is built.
  root.setSideHidden(true, false);
  Root again(*m);
  EXPECT_TRUE(again.sideHidden());
}

// The slide between sidebar and rail draws pictures of both, taken when it
// starts: the glass, shadows and faded edges inside them are not drawn again
// through an effect of their own, which shifted buttons and warned on every frame.
TEST_F(RootTest, TheSlideDrawsWithoutWarningsAndEndsOnTheRealColumn) {
  // Static because a Qt message handler is a plain function pointer: the lambda can't capture, yet
  // it may use a static. It outlives the test, so a repeated run has to clear it first.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler before =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg) warnings << text;
      });
  nork::test::put(nork::globals().folder + "/2025-03-14 09-00 — Нарада.txt", "x");
  m->reload();
  Root root(*m);
  root.resize(1180, 760);
  root.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&root));
  // The second pass starts from the state the first one left, so both directions are drawn.
  for (const bool hide : {true, false}) {
    root.setSideHidden(hide);
    // Frames drawn all the way through, as the screen would.
    QList<QImage> frames;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // The wait's condition also does the drawing: each check grabs the left strip, which
          // makes the widgets paint at that point of the slide. The loop ends when the incoming
          // column itself is visible.
          frames << root.grab(QRect(0, 0, 320, 760)).toImage();
          return (hide ? static_cast<QWidget*>(root.rail()) : root.sidebar())->isVisible();
        },
        5000));
    // The cast gives both branches one type; the rail and the sidebar are different classes, and
    // the conditional finds no common pointer type by itself.
    QWidget* shown = hide ? static_cast<QWidget*>(root.rail()) : root.sidebar();
    QWidget* gone = hide ? static_cast<QWidget*>(root.sidebar()) : root.rail();
    EXPECT_FALSE(gone->isVisible());
    EXPECT_EQ(shown->x(), 0);
    EXPECT_EQ(shown->graphicsEffect(), nullptr);
    if (const QByteArray keep = qgetenv("NORK_TEST_SNAPSHOTS"); !keep.isEmpty() && !frames.isEmpty())
      frames[frames.size() / 2].save(QString(keep) + (hide ? "/slide_to_rail.png" : "/slide_to_sidebar.png"));
  }
  // Messages from here on, including those while the window is destroyed, go to the earlier
  // handler and don't count.
  qInstallMessageHandler(before);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
}

TEST_F(RootTest, RailTilesFollowTheModel) {
  Root root(*m);
  root.setSideHidden(true, false);
  nork::SideRail* rail = root.rail();
  EXPECT_FALSE(rail->badge()->isVisibleTo(rail));
  EXPECT_EQ(rail->hubDot()->toolTip(), "Немає звʼязку з вебом");
  rail->calendar()->click();
  EXPECT_TRUE(m->showCal());
  // Both flags are now true with the calendar on top. A click closes it, and the next one opens it
  // again and clears `showAll`, so opening the calendar leaves no second area switched on.
  m->showAll.set(true);
  rail->calendar()->click();
  EXPECT_FALSE(m->showCal());
  rail->calendar()->click();
  EXPECT_TRUE(m->showCal());
  EXPECT_FALSE(m->showAll());
  EXPECT_TRUE(rail->calendar()->on());

  // The open-task badge sits on the tile's top-trailing corner and shows
  // every digit of its count.
  root.resize(1180, 760);
  root.show();
  for (const int open : {7, 39, 128}) {
    // The signal is emitted by hand, so no tasks have to be saved. The counts have one, two and
    // three digits, to make the badge grow.
    Q_EMIT nork::OpenTaskCount::of(*m).counted(open);
    QLabel* badge = rail->badge();
    ASSERT_TRUE(badge->isVisible());
    EXPECT_EQ(badge->text(), QString::number(open));
    EXPECT_GE(badge->width(), badge->fontMetrics().horizontalAdvance(badge->text()));
    EXPECT_EQ(badge->visibleRegion().boundingRect(), badge->rect()) << open << " is cut";
    // The tile's corner is mapped into the coordinates of the badge's parent; only then can the
    // two rectangles be compared.
    const QRect tile(rail->tasks()->mapTo(badge->parentWidget(), QPoint()), rail->tasks()->size());
    // The right edge is fixed 5 pixels past the tile's, so a longer number widens the badge to the
    // left.
    EXPECT_EQ(badge->geometry().right(), tile.right() + 5);
    EXPECT_EQ(badge->geometry().top(), tile.top() - 5);
  }

  // The search tile brings the sidebar back with its field open.
  rail->search()->click();
  EXPECT_FALSE(root.sideHidden());
  EXPECT_TRUE(m->searchOpen());
}

}  // namespace
