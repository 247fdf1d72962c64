// The bar in step with the meeting recorder on the offscreen screen: the
// recording flag on the tiles, the bar and its key-help panel off the screen
// while a meeting records in the main mode and back (placed afresh) otherwise,
// and a re-placement only when the content's size is really off.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "flow/flow_cfg.h"
#include "flow_cfg_file.h"
#include "manual_after.h"
#include "quiet_needs.h"
#include "recorder/recorder.h"
#include "temp_home.h"
#include "ui/bar/flow.h"

namespace nork {
namespace {

struct SyncRig {
  explicit SyncRig(std::optional<bool> help = std::nullopt, bool widget = true) {
    home.installGlobals();
    // Folded keys are folded by the bar's own tile, once they were shown.
    test::editFlowCfg([&](FlowCfg& c) {
      c.help = help == false ? std::nullopt : help;
      c.widget = widget;
      c.tour = true;
    });
    RecorderSeams seams;
    seams.askMic = [](std::function<void(bool)>) {};
    recorder = std::make_unique<Recorder>(seams);
    flow = std::make_unique<Flow>(clock.after(), recorder.get(), test::quietFlowNeeds());
    flow->makePanel();
    // The key-help panel exists wherever the bar is on; whether it shows is the test's.
    flow->showHelp();
    if (help == false) flow->act("help");
    EXPECT_EQ(flow->cfg().help, help);
    placed = flow->panel()->geometry();
  }
  ~SyncRig() { flow.reset(); }

  // Takes the bar off its place so that a placement shows.
  void displace() { flow->panel()->move(placed.topLeft() + QPoint(37, 41)); }
  bool atItsPlace() const { return flow->panel()->geometry() == placed; }

  test::TempHome home;
  test::ManualAfter clock;
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<Flow> flow;
  QRect placed;
};

TEST(FlowSync, BarFollowsTheMeetingRecording) {
  struct Row {
    const char* name;
    std::optional<bool> help;
    bool widget;
    bool recording;
    QString mode;
    bool barBefore, helpBefore;
    bool barAfter, helpAfter;
    bool placedAfresh;  // only where the bar comes back
  };
  const QList<Row> rows = {
      {"recording in main mode: both go", std::nullopt, true, true, "main", true, true, false, false, false},
      {"recording, the bar busy with dictation: both come back", std::nullopt, true, true, "listen", false,
       false, true, true, true},
      {"the same while processing", true, true, true, "busy", false, false, true, true, true},
      {"the help panel stays away when turned off", false, true, true, "listen", false, false, true, false,
       true},
      {"the recording stopped while the bar was away", std::nullopt, true, false, "main", false, false, true,
       true, true},
      {"a visible bar never brings the help panel on its own", std::nullopt, true, false, "main", true, false,
       true, false, false},
      {"a hidden bar is left alone when turned off", std::nullopt, false, false, "main", false, false, false,
       false, false},
      // A bar turned off never makes its keys panel.
      {"a shown bar is left alone when turned off", std::nullopt, false, true, "main", true, false, true,
       false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SyncRig rig(row.help, row.widget);
    FlowPanel& bar = *rig.flow->panel();
    bar.setVisible(row.barBefore);
    if (rig.flow->helpPanel()) rig.flow->helpPanel()->setVisible(row.helpBefore);
    if (!row.barBefore) rig.displace();
    if (row.recording) rig.recorder->started.set(QDateTime::currentDateTime());
    rig.flow->bar().mode.set(row.mode);

    rig.flow->syncState();
    EXPECT_EQ(rig.flow->bar().recOn(), row.recording);
    EXPECT_FALSE(rig.flow->bar().scrOn());
    EXPECT_EQ(bar.isVisible(), row.barAfter);
    EXPECT_EQ(rig.flow->helpPanel() && rig.flow->helpPanel()->isVisible(), row.helpAfter);
    if (row.placedAfresh) {
      EXPECT_TRUE(rig.atItsPlace());
    }
    rig.recorder->started.set(std::nullopt);
  }
}

TEST(FlowSync, RecordingFlagFollowsWithoutARecorderToo) {
  SyncRig rig;
  rig.recorder->started.set(QDateTime::currentDateTime());
  rig.flow->syncState();
  EXPECT_TRUE(rig.flow->bar().recOn());
  rig.recorder->started.set(std::nullopt);
  rig.recorder.reset();
  rig.flow->syncState();
  EXPECT_FALSE(rig.flow->bar().recOn());
  EXPECT_TRUE(rig.flow->panel()->isVisible());
}

// Without a poll: the bar follows what the recorder and its own model announce.
TEST(FlowSync, FollowsTheRecorderAndTheBarAsTheyChange) {
  SyncRig rig;
  FlowPanel& bar = *rig.flow->panel();
  bar.setVisible(true);
  rig.flow->followState();
  rig.recorder->started.set(QDateTime::currentDateTime());
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.flow->bar().recOn() && !bar.isVisible(); }, 5000));
  // A dictation during the recording brings the bar back, its end takes it away.
  rig.flow->bar().mode.set("listen");
  EXPECT_TRUE(QTest::qWaitFor([&] { return bar.isVisible(); }, 5000));
  rig.flow->bar().mode.set("main");
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bar.isVisible(); }, 5000));
  rig.recorder->started.set(std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.flow->bar().recOn() && bar.isVisible(); }, 5000));
  EXPECT_TRUE(rig.atItsPlace());
}

TEST(FlowSync, OnlyARealSizeChangePlacesTheBarAgain) {
  SyncRig rig;
  FlowPanel& bar = *rig.flow->panel();
  // Moved by hand at its right size: no reason to place it.
  rig.displace();
  const QRect moved = bar.geometry();
  rig.flow->syncState();
  EXPECT_EQ(bar.geometry(), moved);

  // One pixel off its content's size: placed again.
  bar.resize(bar.width(), bar.height() + 1);
  rig.flow->syncState();
  EXPECT_TRUE(rig.atItsPlace());
}

}  // namespace
}  // namespace nork
