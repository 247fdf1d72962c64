#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMenuBar>
#include <QProcess>
#include <QTest>

#include "app/app.h"
#include "app/rect_text.h"
#include "core/defaults.h"
#include "core/globals.h"
#include "model/model.h"
#include "program_run.h"
#include "temp_home.h"

namespace {

TEST(App, OpensTheMainWindowAndRemembersItsFrame) {
  nork::test::TempHome home;
  home.installGlobals();
  {
    nork::App app;
    app.launch();
    QMainWindow* w = app.window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Nork");
    // The sizes are the content's; the menu bar sits above it.
    EXPECT_TRUE(QTest::qWaitFor([w] { return w->centralWidget()->size() == QSize(1180, 760); }, 30000));
    EXPECT_EQ(w->minimumSize(), QSize(1120, 620 + w->menuBar()->height()));
    w->setGeometry(40, 50, 1300, 800);
    EXPECT_TRUE(QTest::qWaitFor([] { return nork::openDefaults()->contains("main"); }, 30000));
  }
  EXPECT_EQ(nork::openDefaults()->value("main").toString(), "{{40, 50}, {1300, 800}}");

  nork::App again;
  again.launch();
  EXPECT_EQ(again.window()->geometry(), QRect(40, 50, 1300, 800));
}

// The window's minimum is the root's with the menu bar over it: opening the
// task card widens the root's (as far as the screen allows), and the window
// follows, so the card is never cut at the window's right edge.
TEST(App, TheWindowsMinimumFollowsTheRootsWithTheCardOpen) {
  nork::test::TempHome home;
  home.installGlobals();
  nork::App app;
  app.launch();
  QMainWindow* w = app.window();
  QWidget* root = w->centralWidget();
  const auto withBar = [w](QSize s) { return s + QSize(0, w->menuBar()->height()); };
  ASSERT_TRUE(QTest::qWaitFor([&] { return root->size() == QSize(1180, 760); }, 3000));
  EXPECT_EQ(w->minimumSize(), withBar(QSize(1120, 620)));

  app.model().card.set(nork::CardRef{nork::globals().looseTasks, "немає-такої"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->minimumSize() == withBar(root->minimumSize()); }, 3000))
      << w->minimumWidth() << " for a root of " << root->minimumWidth();
  // This test's screen is narrower than the card needs; the root on a wide
  // screen asks 1520, and the window widens to it.
  root->setMinimumSize(1520, 620);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->minimumSize() == withBar(QSize(1520, 620)); }, 3000));
  EXPECT_GE(w->width(), 1520);
  EXPECT_GE(root->width(), 1520);

  app.model().card.set(std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->minimumSize() == withBar(QSize(1120, 620)); }, 3000));
}

TEST(App, FrameOffEveryScreenIsCentredInstead) {
  nork::test::TempHome home;
  home.installGlobals();
  nork::openDefaults()->setValue("main", "{{90000, 90000}, {1300, 800}}");
  nork::App app;
  app.launch();
  QMainWindow* w = app.window();
  EXPECT_TRUE(QTest::qWaitFor([w] { return w->centralWidget()->size() == QSize(1180, 760); }, 30000));
  EXPECT_LT(w->x(), 90000);
}

TEST(RectText, RoundTripAndRejects) {
  EXPECT_EQ(nork::rectText(QRect(-5, 7, 300, 200)), "{{-5, 7}, {300, 200}}");
  EXPECT_EQ(nork::rectFromText("{{-5, 7}, {300, 200}}"), QRect(-5, 7, 300, 200));
  EXPECT_EQ(nork::rectFromText("{{10.4, 20.6}, {300, 200}}"), QRect(10, 21, 300, 200));
  for (const char* bad :
       {"", "{{1, 2}, {3}}", "{{a, 2}, {3, 4}}", "{{1, 2}, {-3, 4}}", "{{1e99, 2}, {3, 4}}"})
    EXPECT_FALSE(nork::rectFromText(bad).has_value()) << bad;
}

// The real program, started as a user would, gets ready on the offscreen
// platform and stays up until told to end.
TEST(AppProcess, StartsAndStaysUp) {
  nork::test::TempHome home;
  nork::test::ProgramRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  // The clipboard history's load ends on its own time, before or after ready.
  QStringList stages = run.stages();
  stages.removeAll("history");
  EXPECT_EQ(stages, QStringList({"caught", "globals", "application", "ready"}));
  EXPECT_EQ(run.process.state(), QProcess::Running);
  run.process.terminate();
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.process.exitCode(), 0);
}

}  // namespace
