// The offer's Ctrl+Return on a private X server: pressed during an offer, it
// reaches the controller through the real hot-key service and starts the
// recording of the call, and the key is let go at once.
#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>

#include "child_guard.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "xvfb.h"

namespace nork {
namespace {

TEST(CallX11, CtrlReturnDuringAnOfferRecordsTheCall) {
  if (QStandardPaths::findExecutable("xdotool").isEmpty())
    GTEST_FAIL() << "xdotool is not installed (scripts/deps.sh installs it)";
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
  if (QStandardPaths::findExecutable("openbox").isEmpty())
    GTEST_FAIL() << "openbox is not installed (scripts/deps.sh installs it)";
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
  xcb_connection_t* x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
  const auto disconnect = qScopeGuard([x] { xcb_disconnect(x); });
  ASSERT_FALSE(xcb_connection_has_error(x));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const auto words = [x](xcb_window_t w, const char* property) {
    return x11Words(x, w, x11Atom(x, property), XCB_ATOM_ANY, 1024);
  };
  // Each step waits for the one before it, as long as a loaded machine makes
  // it take, and a step that never ends says which it was.
  constexpr int kStep = 120000;
  wm.start("openbox", {"--sm-disable"});
  ASSERT_TRUE(test::pollUntil([&] { return !words(root, "_NET_SUPPORTING_WM_CHECK").isEmpty(); }, kStep))
      << "openbox did not take the screen";
  probe.start(NORK_CALL_PROBE, {"--titles"});
  ASSERT_TRUE(probe.waitForStarted());
  ASSERT_TRUE(test::pollUntil(
      [&] {
        int mine = 0;
        for (const quint32 w : words(root, "_NET_CLIENT_LIST"))
          if (words(w, "_NET_WM_PID").value(0) == quint32(probe.processId())) ++mine;
        return mine == 2 || probe.state() != QProcess::Running;
      },
      kStep, 100));
  ASSERT_EQ(probe.state(), QProcess::Running)
      << "the program ended before the window manager listed its windows";
  // Listed: the program's next look, a tenth of a second away, finds the title.
  EXPECT_EQ(test::waitForLine(probe, "title ", 30000),
            QStringLiteral("title Щотижнева нарада — відділ продажів, Київ (Zoom Meeting)"));
  test::stopProbe(probe);
  test::stopProbe(wm);
}

}  // namespace
}  // namespace nork
