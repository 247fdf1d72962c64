/*
 * Drives the window's root widget through the model and through Qt events, and checks which page,
 * pane and side strip it shows. The model tests set fields, call refresh and read back the page or
 * pane; their test pages carry a number and a key as object name, which tells what was built and
 * for which key. Drag, drop and the key press are sent as events. State that changes at once is
 * read directly, while fades, hiding and imports are waited for.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QDragEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMimeData>
#include <QTest>

#include "core/defaults.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "model/model.h"
#include "temp_home.h"
#include "ui/window/root.h"
#include "ui/window/side_rail.h"
#include "ui/window/sidebar.h"

namespace {

using nork::MainArea;
using nork::Model;
using nork::Pane;
using nork::Root;

class RootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("stev");
    // Built here and not in a member initializer, so that the globals are installed before the
    // model exists.
    m = std::make_unique<Model>();
  }
  // Every area and pane gets a page named after itself and its key.
  void named(Root& root) {
    // The number in the name is the enum value: among the areas 2 is all tasks and 3 the meeting,
    // among the panes 1 is the card and 2 the chat.
    for (MainArea a : {MainArea::search, MainArea::calendar, MainArea::allTasks, MainArea::meeting})
      root.setPage(a, [a](Model&, const QString& key) {
        auto* w = new QWidget;
        w->setObjectName(QString::number(int(a)) + ":" + key);
        return w;
      });
    for (Pane p : {Pane::card, Pane::chat})
      root.setPane(p, [p](Model&, const QString& key) {
        auto* w = new QWidget;
        w->setObjectName(QString::number(int(p)) + ":" + key);
        return w;
      });
  }

  nork::test::TempHome home;
  std::unique_ptr<Model> m;
};

TEST_F(RootTest, MainAreaFollowsTheModelAndKeepsAPageWhoseKeyStays) {
  Root root(*m);
  root.resize(1180, 760);
  EXPECT_EQ(root.area(), MainArea::empty);
  EXPECT_EQ(root.page()->findChild<QLabel*>("emptyText")->text(), "Ще немає записів");
  named(root);
  const QString t = nork::globals().folder + "/2025-03-14 09-00 — Нарада.txt";
  m->selected.set(t);
  root.refresh();
  EXPECT_EQ(root.page()->objectName(), "3:" + t);
  // Kept to compare the widget itself, since a page rebuilt for the same key would carry the same
  // name.
  QWidget* meetingPage = root.page();
  m->tab.set(nork::MeetingTab::longDescription);  // not a navigation field: the page stays
  root.refresh();
  EXPECT_EQ(root.page(), meetingPage);
  m->showAll.set(true);
  root.refresh();
  EXPECT_EQ(root.page()->objectName(), "2:");
  // The test leaves the earlier fields set, which shows the order: the search covers the calendar,
  // the calendar covers all tasks, and those cover the selected meeting.
  m->showCal.set(true);
  m->query.set("план");
  root.refresh();
  EXPECT_EQ(root.area(), MainArea::search);
  m->query.set("");
  root.refresh();
  EXPECT_EQ(root.area(), MainArea::calendar);
  // The page takes the width between the sidebar and the edge.
  EXPECT_EQ(root.page()->geometry(), QRect(nork::Sidebar::width, 0, 1180 - nork::Sidebar::width, 760));
}

TEST_F(RootTest, PaneShowsTheCardOverTheChatAndANewCardIsANewPanel) {
  Root root(*m);
  root.resize(1520, 760);
  named(root);
  const QString t = nork::test::put(nork::globals().folder + "/2025-03-14 09-00 — Нарада.txt", "x");
  m->reload();
  m->selected.set(t);
  m->chatOpen.set(true);
  root.refresh();
  EXPECT_EQ(root.paneKind(), Pane::chat);
  EXPECT_EQ(root.paneContent()->objectName(), "2:" + t);
  EXPECT_EQ(root.pane()->geometry(), QRect(1520 - 400, 0, 400, 760));
  m->card.set(nork::CardRef{t, "a"});
  root.refresh();
  EXPECT_EQ(root.paneContent()->objectName(), "1:a");
  // QPointer turns null when its widget is deleted. No events run before the check, so refresh
  // itself has to destroy the old card; a panel reused for card b would keep the pointer set.
  QPointer<QWidget> first = root.paneContent();
  m->card.set(nork::CardRef{t, "b"});
  root.refresh();
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(root.paneContent()->objectName(), "1:b");
  // The 1120 of a window without a pane plus the 400 of the pane.
  EXPECT_EQ(root.minimumSize(), QSize(1520, 620));

  // The chat of nothing selected: no pane, yet the window stays wide. (A
  // card closes the chat, so it is opened again.)
  m->card.set(std::nullopt);
  m->selected.set(std::nullopt);
  m->chatOpen.set(true);
  root.refresh();
  EXPECT_EQ(root.paneKind(), Pane::none);
  // The root is never shown in this test, so isVisible would be false in any case; isVisibleTo
  // asks whether the pane would appear together with the root.
  EXPECT_FALSE(root.pane()->isVisibleTo(&root));
  EXPECT_EQ(root.minimumSize(), QSize(1520, 620));
  m->chatOpen.set(false);
  root.refresh();
  EXPECT_EQ(root.minimumSize(), QSize(1120, 620));
}

TEST_F(RootTest, DropShowsTheHintAndImportsEveryFileOnce) {
  Root root(*m);
  root.resize(1180, 760);
  root.show();
  QList<QUrl> urls;
  for (const char* name : {"перша.txt", "друга.txt", "третя.txt"})
    urls << QUrl::fromLocalFile(nork::test::put(home.file("вхідні/" + QString(name)), "Текст наради."));
  // The drag events only point at this object, so it has to outlive them.
  QMimeData data;
  data.setUrls(urls);

  QDragEnterEvent enter(QPoint(600, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&root, &enter);
  EXPECT_TRUE(enter.isAccepted());
  EXPECT_TRUE(root.dropping());
  EXPECT_TRUE(root.dropHint()->isVisible());
  auto* fade = static_cast<QGraphicsOpacityEffect*>(root.dropHint()->graphicsEffect());
  ASSERT_TRUE(QTest::qWaitFor([&] { return fade->opacity() == 1.0; }, 2000));

  QDragLeaveEvent leave;
  QCoreApplication::sendEvent(&root, &leave);
  // The state changes with the event, but the hint stays visible until it has faded out, hence the
  // wait below.
  EXPECT_FALSE(root.dropping());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !root.dropHint()->isVisible(); }, 2000));

  // The leave ended the first drag, so the drop needs a new enter before it.
  QCoreApplication::sendEvent(&root, &enter);
  QDropEvent drop(QPointF(600, 300), Qt::CopyAction, &data, Qt::LeftButton, {});
  QCoreApplication::sendEvent(&root, &drop);
  EXPECT_TRUE(drop.isAccepted());
  EXPECT_FALSE(root.dropping());
  // Counts the texts directly in the globals' folder, without going into subfolders. The import
  // goes on after the drop event returns, so the count is polled.
  const auto transcripts = [&] {
    return QDir(nork::globals().folder).entryList({"*.txt"}, QDir::Files).size();
  };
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
  // The choice is stored with the key press, before the sidebar has gone from view.
  EXPECT_EQ(nork::openDefaults()->value("sideHidden"), QVariant(true));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !root.sidebar()->isVisible(); }, 3000));
  EXPECT_TRUE(root.rail()->isVisible());
  EXPECT_EQ(root.page()->x(), nork::SideRail::width);

  // The rail's first button brings the sidebar back; a new window starts as left.
  root.rail()->showButton()->click();
  EXPECT_FALSE(root.sideHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !root.rail()->isVisible(); }, 3000));
  EXPECT_EQ(root.page()->x(), nork::Sidebar::width);
  // This call stores the state as well: the second root reads it when built and starts hidden.
  root.setSideHidden(true, false);
  Root again(*m);
  EXPECT_TRUE(again.sideHidden());
}

TEST_F(RootTest, RailTilesFollowTheModel) {
  Root root(*m);
  root.setSideHidden(true, false);
  nork::SideRail* rail = root.rail();
  EXPECT_FALSE(rail->badge()->isVisibleTo(rail));
  EXPECT_EQ(rail->hubDot()->toolTip(), "Немає зв'язку з вебом");
  rail->calendar()->click();
  EXPECT_TRUE(m->showCal());
  m->showAll.set(true);
  // The tile toggles showCal by its own value, so this click turns the calendar off although
  // showAll is set too. The next click turns it on and clears showAll.
  rail->calendar()->click();
  EXPECT_FALSE(m->showCal());
  rail->calendar()->click();
  EXPECT_TRUE(m->showCal());
  EXPECT_FALSE(m->showAll());
  EXPECT_TRUE(rail->calendar()->on());

  // The search tile brings the sidebar back with its field open.
  rail->search()->click();
  EXPECT_FALSE(root.sideHidden());
  EXPECT_TRUE(m->searchOpen());
}

}  // namespace
