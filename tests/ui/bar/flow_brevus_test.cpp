// The voice assistant on the bar controller: the question's toast and the
// bar's busy mode, the answer on the toast and in the speech program, and the
// stop that the Escape key uses.
#include <gtest/gtest.h>

#include <QTest>

#include "manual_after.h"
#include "quiet_needs.h"
#include "scoped_env.h"
#include "standin.h"
#include "temp_home.h"
#include "ui/bar/flow.h"

namespace nork {
namespace {

TEST(FlowBrevus, AnswerReachesTheToastAndTheSpeechUntilStopped) {
  test::TempHome home;
  home.installGlobals();
  home.write("zur-hub/nork-win/norkv/brevus_cli.py",
             "import json, sys\n"
             "q = sys.stdin.buffer.read().decode('utf-8')\n"
             "print(json.dumps({'reply': 'Ви спитали: ' + q}))\n");
  const test::StandIn speech = test::StandIn::install(
      home.file("bin/мовлення — підміна"), {test::StandIn::gated("talk", test::StandIn::step(""))});
  const test::ScopedEnv env("NORK_TEST_SPEECH_PROGRAM", speech.path().toUtf8());
  test::ManualAfter clock;
  Flow flow(clock.after(), nullptr, test::quietFlowNeeds());
  EXPECT_FALSE(flow.brevusActive());
  EXPECT_FALSE(flow.brevusStop());

  flow.brevus(QStringLiteral("Котра година?"));
  EXPECT_EQ(flow.bar().mode(), "busy");
  EXPECT_EQ(flow.bar().tip(), "Бревус думає…");
  EXPECT_TRUE(flow.brevusActive());
  const QString reply = QStringLiteral("Ви спитали: Котра година?");
  ASSERT_TRUE(QTest::qWaitFor([&] { return flow.bar().tip() == reply; }, 10000));
  EXPECT_EQ(flow.bar().mode(), "main");
  ASSERT_TRUE(speech.waitForCalls(1));
  EXPECT_EQ(QString::fromUtf8(speech.calls().first().stdinData), reply);

  // Still speaking: Escape's stop cuts it off.
  EXPECT_TRUE(flow.brevusActive());
  EXPECT_TRUE(flow.brevusStop());
  EXPECT_FALSE(flow.brevusActive());
  // The reply's toast keeps its own time: max(25 / 14, 4) s.
  clock.runUntil(3.9);
  EXPECT_EQ(flow.bar().tip(), reply);
  clock.runUntil(4);
  EXPECT_EQ(flow.bar().tip(), "");
}

}  // namespace
}  // namespace nork
