// The bar controller on the offscreen screen with the test's own clock: the
// bar at its edge, the snap after a drag, the toast beside the bar and its
// replacement rule, and the start-up.
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include "flow/flow_cfg.h"
#include "flow/flow_paths.h"
#include "manual_after.h"
#include "temp_home.h"
#include "ui/bar/flow.h"

namespace nork {
namespace {

class FlowOffscreen : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    area = QGuiApplication::primaryScreen()->availableGeometry();
  }

  test::TempHome home;
  test::ManualAfter clock;
  QRect area;
};

TEST_F(FlowOffscreen, BarSitsAtItsEdgeAndSnapsAfterADrag) {
  Flow flow(clock.after());
  flow.makePanel();
  ASSERT_TRUE(flow.panel);
  EXPECT_TRUE(flow.panel->isVisible());
  EXPECT_FALSE(flow.panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
  const int top = area.top() + qRound((area.height() - 260) * 0.35);
  EXPECT_EQ(flow.panel->geometry(), QRect(area.left() - 2, top, 60, 260));

  QCoreApplication::sendPostedEvents();
  clock.runUntil(0);
  // Dragged near the bottom edge, let go: the bar snaps there and the place is saved.
  flow.panel->move(area.left() + 200, area.bottom() - 250);
  QTest::mousePress(flow.panel->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseRelease(flow.panel->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
  clock.runUntil(0);
  EXPECT_EQ(flow.cfg.edge, "bottom");
  EXPECT_EQ(flow.bar.edge(), "bottom");
  EXPECT_NEAR(flow.cfg.at, 200.0 / (area.width() - 60), 1e-9);
  EXPECT_EQ(flow.bar.at(), flow.cfg.at);
  EXPECT_EQ(loadFlowCfg().edge, "bottom");
  EXPECT_EQ(flow.panel->geometry().bottom(), area.bottom() + 2);
}

TEST_F(FlowOffscreen, BarKeepsItsPlaceAsItsContentGrows) {
  FlowCfg cfg = loadFlowCfg();
  cfg.edge = "right";
  cfg.at = 1;
  saveFlowCfg(cfg);
  Flow flow(clock.after());
  flow.makePanel();
  EXPECT_EQ(flow.panel->geometry(), QRect(area.right() + 1 - 60 + 2, area.bottom() + 1 - 260, 60, 260));
  auto* taller = new QWidget;
  taller->setFixedSize(80, 340);
  flow.setBarView(taller);
  QCoreApplication::sendPostedEvents();
  clock.runUntil(0);
  EXPECT_EQ(flow.panel->geometry(), QRect(area.right() + 1 - 80 + 2, area.bottom() + 1 - 340, 80, 340));
}

TEST_F(FlowOffscreen, HiddenBarIsMadeButNotShown) {
  FlowCfg off = loadFlowCfg();
  off.widget = false;
  saveFlowCfg(off);
  Flow flow(clock.after());
  flow.makePanel();
  ASSERT_TRUE(flow.panel);
  EXPECT_FALSE(flow.panel->isVisible());
}

TEST_F(FlowOffscreen, NewestToastKeepsItsFullTime) {
  Flow flow(clock.after());
  flow.makePanel();
  flow.flash("Перший — тост");
  ASSERT_TRUE(flow.tipPanel);
  EXPECT_TRUE(flow.tipPanel->isVisible());
  EXPECT_TRUE(flow.tipPanel->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(flow.tipPanel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  // Beside the bar on the left edge, 8 away, centred on it.
  EXPECT_EQ(flow.tipPanel->x(), flow.panel->geometry().right() + 1 + 8);
  EXPECT_NEAR(flow.tipPanel->geometry().center().y(), flow.panel->geometry().center().y(), 1);

  clock.runUntil(1);
  flow.flash("Другий тост");
  EXPECT_EQ(flow.bar.tip(), "Другий тост");
  clock.runUntil(3.5);
  EXPECT_EQ(flow.bar.tip(), "Другий тост");
  EXPECT_TRUE(flow.tipPanel->isVisible());
  clock.runUntil(4);
  EXPECT_EQ(flow.bar.tip(), "");
  EXPECT_FALSE(flow.tipPanel->isVisible());
}

TEST_F(FlowOffscreen, SameTextEndsAtTheEarlierDeadline) {
  Flow flow(clock.after());
  flow.flash("Скасовано", 5);
  clock.runUntil(3);
  flow.flash("Скасовано", 5);
  clock.runUntil(4.9);
  EXPECT_EQ(flow.bar.tip(), "Скасовано");
  clock.runUntil(5);
  EXPECT_EQ(flow.bar.tip(), "");
  EXPECT_FALSE(flow.tipPanel->isVisible());
}

TEST_F(FlowOffscreen, StartMakesTheClipFolderAndRunsOnce) {
  QDir().mkpath(QFileInfo(flowAudioDir()).path());
  home.write(flowAudioDir().mid(home.path().size() + 1) + "/.старий кліп.wav", "RIFF");
  QFile old(flowAudioDir() + "/.старий кліп.wav");
  ASSERT_TRUE(old.open(QIODevice::ReadWrite));
  old.setFileTime(QDateTime::currentDateTime().addSecs(-86401), QFileDevice::FileModificationTime);
  old.close();
  home.write(flowAudioDir().mid(home.path().size() + 1) + "/свіжий кліп.wav", "RIFF");

  FlowCfg cfg = loadFlowCfg();
  cfg.edge = "right";
  cfg.at = 0.9;
  saveFlowCfg(cfg);
  Flow flow(clock.after());
  flow.start(nullptr, [] {});
  EXPECT_TRUE(flow.started());
  EXPECT_EQ(flow.bar.edge(), "right");
  EXPECT_EQ(flow.bar.at(), 0.9);
  ASSERT_TRUE(flow.bar.act);
  EXPECT_FALSE(QFile::exists(flowAudioDir() + "/.старий кліп.wav"));
  EXPECT_TRUE(QFile::exists(flowAudioDir() + "/свіжий кліп.wav"));
  FlowPanel* first = flow.panel;
  flow.start(nullptr, [] {});
  EXPECT_EQ(flow.panel, first);
}

TEST_F(FlowOffscreen, FailingClipFolderDoesNotStopTheStart) {
  // A file where the clips' folder belongs.
  home.write(flowAudioDir().mid(home.path().size() + 1), "не папка");
  Flow flow(clock.after());
  flow.start(nullptr, [] {});
  EXPECT_TRUE(flow.panel);
  EXPECT_TRUE(flow.panel->isVisible());
}

}  // namespace
}  // namespace nork
