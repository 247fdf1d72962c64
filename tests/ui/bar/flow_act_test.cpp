// The bar's tiles by id on the controller with the test's own clock, a
// dictation session that records what it was asked, and a recorder whose
// microphone question is counted instead of answered: each id's effect and the
// line it leaves in the screenshot tool's log, and the recording choices that
// fold back by themselves.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include "flow/flow_cfg.h"
#include "flow/screen_rec.h"
#include "flow/trigger_machine.h"
#include "manual_after.h"
#include "quiet_needs.h"
#include "recorder/recorder.h"
#include "screenshot/shot_log.h"
#include "temp_home.h"
#include "ui/bar/flow.h"
#include "ui/screenshot/shot.h"
#include "xvfb.h"

namespace nork {
namespace {

// Besides noting each call in `said`, begin and finish move the controller's real capture state.
// That is what lets a test press tiles in a row: after begin the capture runs, so the next "mic"
// takes the ending branch. stopCapture only leaves its note.
class RecordingDictation : public FlowDictation {
 public:
  explicit RecordingDictation(Flow& flow) : flow_(flow) {}
  void begin(bool handsFree) override {
    // The mode is read before the capture begins, so the note shows what the tile had chosen by
    // then. The bool prints as a number: a hands-free start in task mode reads "begin 1 as task".
    said << QStringLiteral("begin %1 as %2").arg(handsFree).arg(flow_.capture().dictMode());
    flow_.capture().begin(handsFree, QDateTime::currentDateTime());
  }
  void finish() override {
    said << QStringLiteral("finish");
    flow_.capture().end();
  }
  void stopCapture() override { said << QStringLiteral("stop"); }
  QStringList said;

 private:
  Flow& flow_;
};

// The log without the first word of each line, so tests can compare exact text. A line with no
// space stays whole, since indexOf gives -1 and the cut then starts at 0. A log that can't be
// opened counts as empty, which lets a test take a count before anything was written.
QStringList logLines() {
  QFile log(shotLogPath());
  if (!log.open(QIODevice::ReadOnly)) return {};
  QStringList lines;
  for (const QByteArray& line : log.readAll().split('\n'))
    if (!line.isEmpty()) lines << QString::fromUtf8(line.mid(line.indexOf(' ') + 1));
  return lines;
}

// A controller with its real recorder and screenshot tool, cut off from the outside at the seams.
// The temporary home is installed first, because the settings and the log are read and written
// there. The members are declared so that what the controller borrows is made before it.
struct ActRig {
  ActRig() {
    home.installGlobals();
    RecorderSeams seams;
    // The callback is dropped, so a recorder that was asked to start gets no further than this
    // question. The tests read one more micAsks as one start.
    seams.askMic = [this](std::function<void(bool)>) { ++micAsks; };
    recorder = std::make_unique<Recorder>(seams);
    // The screenshot tool's own tile, as the program's tools offer it.
    FlowNeeds needs = test::quietFlowNeeds();
    needs.openMain = [this] { ++opened; };
    needs.tiles = shot.barTiles();
    FlowSeams stands;
    stands.dictation = [this](Flow& made) {
      // Ownership goes to the controller, but the object itself stays where it is, so the plain
      // pointer kept here remains good for as long as the controller keeps its session.
      auto own = std::make_unique<RecordingDictation>(made);
      dictation = own.get();
      return std::unique_ptr<FlowDictation>(std::move(own));
    };
    flow = std::make_unique<Flow>(clock.after(), recorder.get(), std::move(needs), std::move(stands));
  }
  // The controller goes first, while the recorder, clock and screenshot tool it was given still
  // exist.
  ~ActRig() { flow.reset(); }

  test::TempHome home;
  test::ManualAfter clock;
  // The screenshot tool finds no screens: it only writes its log.
  Shot shot{Shot::Seams{[] { return std::optional(QList<Shot::Capture>()); },
                        [](QScreen*) { return QList<QRectF>{}; }}};
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<Flow> flow;
  // The controller's own.
  RecordingDictation* dictation = nullptr;
  int micAsks = 0;
  int opened = 0;
};

TEST(FlowAct, EachIdHasItsEffectAndLogLine) {
  // One press: `before` brings the rig into a state, then the id is sent, then `check` looks at
  // the effect. The log line is checked by the loop for every row, so `check` leaves it out.
  struct Row {
    const char* name;
    QString id;
    std::function<void(ActRig&)> before;
    std::function<void(ActRig&)> check;
  };
  const auto nothing = [](ActRig&) {};
  const QList<Row> rows = {
      {"mic starts a hands-free capture in the mode the last press set", "mic",
       [](ActRig& r) { r.flow->capture().choose("style:friendly", false); },
       [](ActRig& r) { EXPECT_EQ(r.dictation->said, QStringList{"begin 1 as style:friendly"}); }},
      {"mic starts one while an earlier capture is still processed", "mic",
       [](ActRig& r) { r.flow->capture().setBusy(true); },
       [](ActRig& r) { EXPECT_EQ(r.dictation->said, QStringList{"begin 1 as plain"}); }},
      {"mic ends a running capture", "mic", [](ActRig& r) { r.flow->capture().begin(true, QDateTime()); },
       [](ActRig& r) { EXPECT_EQ(r.dictation->said, QStringList{"finish"}); }},
      {"task captures a task, without Return", "task",
       [](ActRig& r) { r.flow->capture().choose("plain", true); },
       [](ActRig& r) {
         EXPECT_EQ(r.dictation->said, QStringList{"begin 1 as task"});
         // The setup chose with true, so false here shows that the tile cleared it rather than
         // found it clear.
         EXPECT_FALSE(r.flow->capture().enter());
       }},
      {"task ends a running capture and keeps its mode", "task",
       [](ActRig& r) {
         r.flow->capture().choose("cmd", false);
         r.flow->capture().begin(false, QDateTime());
       },
       [](ActRig& r) {
         EXPECT_EQ(r.dictation->said, QStringList{"finish"});
         // Still "cmd": a press that ends a capture must not switch the mode to "task" on the way,
         // or the running dictation would be handled as a task.
         EXPECT_EQ(r.flow->capture().dictMode(), "cmd");
       }},
      {"listen without a capture does nothing", "listen", nothing,
       [](ActRig& r) { EXPECT_TRUE(r.dictation->said.isEmpty()); }},
      {"listen ends a running capture", "listen",
       [](ActRig& r) { r.flow->capture().begin(true, QDateTime()); },
       [](ActRig& r) { EXPECT_EQ(r.dictation->said, QStringList{"finish"}); }},
      {"rec starts the idle recorder", "rec", nothing,
       [](ActRig& r) {
         EXPECT_EQ(r.micAsks, 1);
         // This sets the plain recording apart from the "call" tile below, which forces the system
         // audio on.
         EXPECT_FALSE(r.recorder->forceSys);
       }},
      {"back returns to the main tiles", "back", [](ActRig& r) { r.flow->bar().mode.set("pick"); },
       [](ActRig& r) { EXPECT_EQ(r.flow->bar().mode(), "main"); }},
      {"pk_screen records the screen, starting the meeting recording", "pk_screen",
       [](ActRig& r) { r.flow->bar().mode.set("pick"); },
       [](ActRig& r) {
         EXPECT_EQ(r.flow->bar().mode(), "main");
         EXPECT_EQ(r.micAsks, 1);
         EXPECT_TRUE(r.flow->scrOwnsRec());
       }},
      {"pk_cam too", "pk_cam", [](ActRig& r) { r.flow->bar().mode.set("pick"); },
       [](ActRig& r) {
         EXPECT_EQ(r.flow->bar().mode(), "main");
         EXPECT_EQ(r.micAsks, 1);
       }},
      {"pk_window asks for a window", "pk_window",
       [](ActRig& r) {
         r.flow->bar().mode.set("pick");
         // No X server answers at this name, so no window can be picked and the row sees just the
         // prompt.
         r.flow->screen().display = "unix:/немає/дисплея";
       },
       [](ActRig& r) {
         EXPECT_EQ(r.flow->bar().mode(), "main");
         EXPECT_EQ(r.flow->bar().tip(), "Клацніть по вікну, яке записати · Esc — скасувати");
         // Nothing may be recorded before a window is chosen, so the microphone question must not
         // have come yet.
         EXPECT_EQ(r.micAsks, 0);
       }},
      {"pk_wcam too", "pk_wcam",
       [](ActRig& r) {
         r.flow->bar().mode.set("pick");
         r.flow->screen().display = "unix:/немає/дисплея";
       },
       [](ActRig& r) {
         EXPECT_EQ(r.flow->bar().tip(), "Клацніть по вікну, яке записати · Esc — скасувати");
       }},
      {"call records the call with the system audio", "call",
       [](ActRig& r) { r.flow->bar().callPulse.set(QDateTime::currentDateTime()); },
       [](ActRig& r) {
         EXPECT_TRUE(r.flow->callOffer().callAuto());
         EXPECT_TRUE(r.flow->callOffer().callSeen());
         EXPECT_FALSE(r.flow->bar().callPulse());
         EXPECT_TRUE(r.recorder->forceSys);
         EXPECT_EQ(r.micAsks, 1);
       }},
      {"call during a recording only withdraws the offer", "call",
       [](ActRig& r) {
         // Setting the start time by hand makes the recorder count as running without a real
         // recording. The press must then leave it alone: no microphone question and no forced
         // system audio.
         r.recorder->started.set(QDateTime::currentDateTime());
         r.flow->bar().callPulse.set(QDateTime::currentDateTime());
       },
       [](ActRig& r) {
         EXPECT_TRUE(r.flow->callOffer().callAuto());
         EXPECT_TRUE(r.flow->callOffer().callSeen());
         EXPECT_FALSE(r.flow->bar().callPulse());
         EXPECT_FALSE(r.recorder->forceSys);
         EXPECT_EQ(r.micAsks, 0);
         // Cleared again so that the recorder isn't torn down while it counts as running.
         r.recorder->started.set(std::nullopt);
       }},
      {"help with no setting hides the panel and stores false", "help", nothing,
       [](ActRig& r) {
         // The setting starts unset, which counts as shown, so the first press stores false. Both
         // the controller's copy and the file are checked, since a later save from a stale copy
         // would undo the change.
         EXPECT_EQ(r.flow->cfg().help, false);
         EXPECT_EQ(loadFlowCfg().help, false);
       }},
      {"help when hidden shows it again", "help",
       [](ActRig& r) {
         r.flow->act("help");  // folded first
         ASSERT_EQ(r.flow->cfg().help, false);
         // The panel has to exist before the press, as the check looks at the widget itself and
         // not just at the setting.
         r.flow->makePanel();
       },
       [](ActRig& r) {
         EXPECT_EQ(loadFlowCfg().help, true);
         ASSERT_TRUE(r.flow->helpPanel());
         EXPECT_TRUE(r.flow->helpPanel()->isVisible());
       }},
      {"open raises the main window", "open", nothing, [](ActRig& r) { EXPECT_EQ(r.opened, 1); }},
      {"an unknown id", "pk_", nothing,
       [](ActRig& r) {
         EXPECT_TRUE(r.dictation->said.isEmpty());
         EXPECT_EQ(r.micAsks, 0);
         EXPECT_EQ(r.flow->bar().mode(), "main");
         // An unknown id is still logged, but it may not leave a timer behind that changes the bar
         // later.
         EXPECT_EQ(r.clock.pending(), 0u);
       }},
      {"ids are compared exactly", "Mic", nothing,
       [](ActRig& r) { EXPECT_TRUE(r.dictation->said.isEmpty()); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh rig for each row, so no state, setting or log line carries over to the next.
    ActRig rig;
    row.before(rig);
    // Counted after the setup, because a setup may press tiles itself: "help when hidden" has
    // already logged one line here.
    const QStringList logged = logLines();
    rig.flow->act(row.id);
    const QStringList after = logLines();
    // This must stop the test on failure, since last() on an empty list is not allowed.
    ASSERT_EQ(after.size(), logged.size() + 1);
    EXPECT_EQ(after.last(), "act " + row.id);
    row.check(rig);
  }
}

TEST(FlowAct, ShotFoldsTheBarThenOpensTheScreenshotTool) {
  ActRig rig;
  rig.flow->bar().open.set(true);
  rig.flow->act("shot");
  EXPECT_FALSE(rig.flow->bar().open());
  EXPECT_EQ(logLines(), QStringList{"act shot"});
  // The tool waits 0.35 s after the press, giving the bar time to fold before the screen is taken.
  // The checks just before and at that moment pin the delay. The rig's tool finds no captures,
  // hence panels=0.
  rig.clock.runUntil(0.34);
  EXPECT_EQ(logLines(), QStringList{"act shot"});
  rig.clock.runUntil(0.35);
  EXPECT_EQ(logLines(), QStringList({"act shot", "begin, panels=0"}));
}

TEST(FlowAct, RecordingChoicesFoldBackTenSecondsAfterTheFirstAsk) {
  ActRig rig;
  rig.flow->act("screen");
  EXPECT_EQ(rig.flow->bar().mode(), "pick");
  rig.clock.runUntil(4);
  rig.flow->act("screen");  // again, with no video running: the choices stay
  EXPECT_EQ(rig.flow->bar().mode(), "pick");
  rig.clock.runUntil(9.9);
  EXPECT_EQ(rig.flow->bar().mode(), "pick");
  // The time runs from the ask at 0. Had the second ask at 4 started it anew, the choices would
  // stay until 14.
  rig.clock.runUntil(10);
  EXPECT_EQ(rig.flow->bar().mode(), "main");

  // A choice made in time: whatever the bar shows next is left alone.
  rig.flow->act("screen");
  rig.clock.runUntil(12);
  rig.flow->act("back");
  // The third ask came at 10, so its fold-back would fall at 20. Another mode is set before that
  // and checked at 30: a late fold-back would have turned "listen" into "main".
  rig.flow->bar().mode.set("listen");
  rig.clock.runUntil(30);
  EXPECT_EQ(rig.flow->bar().mode(), "listen");
  EXPECT_EQ(logLines(), QStringList({"act screen", "act screen", "act screen", "act back"}));
}

// This one needs a real X server, because the video is actually started on its display.
TEST(FlowAct, ScreenStopsARunningVideoInsteadOfOfferingChoices) {
  test::Xvfb x;
  ASSERT_TRUE(x.start(QStringLiteral("320x240x24")));
  ActRig rig;
  ScreenRec& video = rig.flow->screen();
  video.display = x.display();
  ASSERT_EQ(video.start(std::nullopt, false, QStringLiteral("Нарада — план"), QString()), std::nullopt);
  // The video was started directly and not through a tile, so the bar is brought up to date before
  // its state is checked.
  rig.flow->syncState();
  EXPECT_TRUE(rig.flow->bar().scrOn());

  rig.flow->act("screen");
  EXPECT_FALSE(video.on());
  EXPECT_FALSE(rig.flow->bar().scrOn());
  EXPECT_EQ(rig.flow->bar().mode(), "main");
  // No choices were offered, so no fold-back may be waiting either.
  EXPECT_EQ(rig.clock.pending(), 0u);
  // The file is finished off the main thread; its toast says where it went.
  EXPECT_TRUE(QTest::qWaitFor([&] { return rig.flow->bar().tip().startsWith("Відео"); }, 30000));
}

// Ending a capture keeps its mode, so of the two "mic" presses the first finishes the task and the
// second begins a new one, again as a task.
TEST(FlowAct, MicAfterTheTaskTileCapturesAnotherTask) {
  ActRig rig;
  rig.flow->act("task");
  rig.flow->act("mic");
  rig.flow->act("mic");
  EXPECT_EQ(rig.dictation->said, QStringList({"begin 1 as task", "finish", "begin 1 as task"}));
}

}  // namespace
}  // namespace nork
