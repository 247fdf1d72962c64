// The controller's dictation as the rest of the program reaches it: the
// triggers' session, the microphone of a note field, whose text goes in at the
// field's cursor, and the quick task's spoken task, on a private sound server
// with a loopback stand-in for the speech server.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

#include "flow/flow_history.h"
#include "flow/speech_server.h"
#include "flow_cfg_file.h"
#include "hub_stub.h"
#include "manual_after.h"
#include "pulse_daemon.h"
#include "quicktask/task_dictation.h"
#include "quiet_needs.h"
#include "temp_home.h"
#include "ui/bar/flow.h"
#include "ui/kit/field_dictation.h"

namespace nork {
namespace {

using test::HubReply;
using test::PulseDaemon;

class FlowDictationWiring : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    speech.on("/", HubReply::json(QJsonObject{}));
    speech.on("/inference", HubReply::json(QJsonObject{{"text", "нотатка до протоколу"}}));
  }

  test::TempHome home;
  test::ManualAfter clock;
  test::HubStub speech;
};

TEST_F(FlowDictationWiring, InstalledAtStartAndGoneWithTheController) {
  {
    Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
    EXPECT_EQ(flow.dictation(), nullptr);
    EXPECT_EQ(fieldDictation(), nullptr);
    // Before the start the quick task's requests start nothing.
    flow.taskDictation().startTask();
    EXPECT_FALSE(flow.taskDictation().on());
    EXPECT_FALSE(flow.capture().on());
    flow.start();
    EXPECT_NE(flow.dictation(), nullptr);
    EXPECT_NE(fieldDictation(), nullptr);
    EXPECT_FALSE(flow.taskDictation().on());
  }
  EXPECT_EQ(fieldDictation(), nullptr);
}

TEST_F(FlowDictationWiring, NoteFieldGetsTheTextAtItsCursor) {
  if (!PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
  ASSERT_TRUE(pulse.pactl({"load-module", "module-sine-source", "source_name=sine", "frequency=440"}));
  ASSERT_TRUE(pulse.pactl({"set-default-source", "sine"}));

  test::editFlowCfg([&](FlowCfg& c) {
    c.ai = false;
    c.sound = false;
  });
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds(),
            FlowSeams{.srv = std::make_shared<WhisperSrv>(speech.port())});
  flow.start();

  QLineEdit note;
  note.setText("Коментар: — кінець");
  note.setCursorPosition(10);
  FieldDictation* d = fieldDictation();
  ASSERT_NE(d, nullptr);
  d->startInto(&note);
  EXPECT_TRUE(flow.capture().on());
  EXPECT_TRUE(flow.capture().hands());
  EXPECT_EQ(flow.capture().dictMode(), "plain");
  ASSERT_TRUE(QTest::qWaitFor([&] { return flow.mic().frames().size() >= FlowMic::rate; }, 30000));
  // The microphone's button again ends it.
  d->startInto(&note);
  EXPECT_FALSE(flow.capture().on());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !flow.capture().busy(); }, 60000));
  EXPECT_EQ(note.text(), "Коментар: нотатка до протоколу— кінець");
  ASSERT_EQ(flowHistory().size(), 1);
  EXPECT_EQ(flowHistory()[0]["text"].toString(), "нотатка до протоколу");
  EXPECT_EQ(flow.bar().mode(), "main");
}

TEST_F(FlowDictationWiring, QuickTaskStartsAndEndsATaskCapture) {
  if (!PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();

  test::editFlowCfg([&](FlowCfg& c) { c.sound = false; });
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  flow.start();
  TaskDictation* task = &flow.taskDictation();
  flow.capture().choose("cmd", false);
  task->startTask();
  EXPECT_TRUE(task->on());
  EXPECT_EQ(task->mode(), "task");
  EXPECT_TRUE(flow.capture().hands());
  // Ended at once: too short to send anywhere.
  task->finish();
  EXPECT_FALSE(task->on());
  EXPECT_FALSE(task->busy());
  EXPECT_EQ(flow.bar().tip(), "Затисніть і говоріть");
}

}  // namespace
}  // namespace nork
