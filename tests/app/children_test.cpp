// The real program and the outside programs it starts: a quit ends the AI
// tool with every helper of its group; after a crash the tool is ended by the
// system, and the next start removes the folder the crashed run left.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTest>

#include "child_guard.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "program_run.h"
#include "standin.h"
#include "temp_home.h"

namespace nork::test {
namespace {

class Children : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    put(globals().folder + "/2025-03-07 10-00 — Планування.txt", "[00:01] Обговорили план.\n");
  }

  // A tool that thinks for two minutes, as the AI tool may.
  StandIn slowTool(bool stubborn) {
    QJsonObject step = StandIn::step("Коротко.\n");
    step.insert("sleepMs", 120000);
    step.insert("ignoreTerm", stubborn);
    step.insert("child", stubborn);
    return StandIn::install(globals().claude, {step});
  }

  // The program asked to describe the newest meeting, once its tool runs.
  StandInCall describing(ProgramRun& run, const StandIn& tool) {
    EXPECT_TRUE(run.started());
    EXPECT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tool.calls().size() == 1; }, 60000));
    return tool.calls().value(0);
  }

  TempHome home;
};

TEST_F(Children, AQuitEndsTheAiToolWithEveryHelperOfItsGroup) {
  const StandIn tool = slowTool(true);
  ProgramRun run({}, false, {"--generate"});
  const StandInCall call = describing(run, tool);
  ASSERT_GT(call.pid, 0);

  run.process.terminate();
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.process.exitCode(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(call.pid); }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(call.childPid); }, 10000));
  EXPECT_FALSE(QFileInfo::exists(call.cwd)) << "the run's folder went with it";
}

TEST_F(Children, AfterACrashTheToolEndsAndTheNextStartRemovesTheFolderLeft) {
  const StandIn tool = slowTool(false);
  ProgramRun crashing({}, false, {"--generate"});
  const StandInCall call = describing(crashing, tool);
  ASSERT_GT(call.pid, 0);

  crashing.process.kill();
  ASSERT_TRUE(crashing.waitForEnd());
  EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(call.pid); }, 10000));
  ASSERT_TRUE(QFileInfo(call.cwd).isDir()) << "a crash leaves the folder";
  EXPECT_TRUE(QFileInfo(call.cwd).fileName().startsWith("nork-ai-"));

  ProgramRun next;
  ASSERT_TRUE(next.started());
  ASSERT_TRUE(next.waitForStage("ready"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(call.cwd); }, 20000));
  next.process.terminate();
  EXPECT_TRUE(next.waitForEnd());
}

}  // namespace
}  // namespace nork::test
