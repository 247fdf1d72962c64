// The offer's Ctrl+Return on a private X server: pressed during an offer, it
// reaches the controller through the real hot-key service and starts the
// recording of the call, and the key is let go at once.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

#include "child_guard.h"
#include "probe_lines.h"
#include "xvfb.h"

namespace nork {
namespace {

TEST(CallX11, CtrlReturnDuringAnOfferRecordsTheCall) {
  if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "xdotool is not installed";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start("1024x768x24")) << "Xvfb did not start";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");

  QProcess probe;
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test::dieWithTest(probe);
  probe.start(NORK_CALL_PROBE, {});
  ASSERT_EQ(test::waitForLine(probe, "offered", 20000), "offered");

  const auto press = [&env] {
    QProcess xdotool;
    xdotool.setProcessEnvironment(env);
    xdotool.start("xdotool", {"key", "ctrl+Return"});
    return xdotool.waitForFinished(20000) && xdotool.exitCode() == 0;
  };
  ASSERT_TRUE(press());
  EXPECT_EQ(test::waitForLine(probe, "hotkey ", 20000), "hotkey 300");
  EXPECT_EQ(test::waitForLine(probe, "record", 20000), "record");
  test::stopProbe(probe);
}

TEST(CallX11, WindowTitleIsTheLongestOfTheProcesssManagedWindows) {
  if (QStandardPaths::findExecutable("openbox").isEmpty()) GTEST_SKIP() << "openbox is not installed";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start("1024x768x24")) << "Xvfb did not start";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess wm, probe;
  for (QProcess* p : {&wm, &probe}) {
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test::dieWithTest(*p);
  }
  wm.start("openbox", {"--sm-disable"});
  ASSERT_TRUE(wm.waitForStarted());
  probe.start(NORK_CALL_PROBE, {"--titles"});
  EXPECT_EQ(test::waitForLine(probe, "title ", 30000),
            QStringLiteral("title Щотижнева нарада — відділ продажів, Київ (Zoom Meeting)"));
  test::stopProbe(probe);
  test::stopProbe(wm);
}

}  // namespace
}  // namespace nork
