// The clipboard panel on a private X server under a real window manager: the
// hot key shows and hides it, another window taking the keyboard hides it,
// and Return pastes the selected entry into the window that was in front.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

#include "child_guard.h"
#include "clipboard/clip_records.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

class ClipPanelX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"openbox", "xdotool"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_FAIL() << tool << " is not installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(xvfb.start("1280x800x24")) << "Xvfb did not start";
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home.path());
    env.insert("NORK_HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.file(".config"));
    for (QProcess* p : {&wm, &panel, &target}) {
      p->setProcessEnvironment(env);
      p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
      test::dieWithTest(*p);
    }
    wm.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(wm.waitForStarted());
  }

  void TearDown() override {
    // The panel's own trace and the test's steps, on one clock: what a run
    // that failed under load did, without logging that changes its timing.
    if (HasFailure() && panel.state() == QProcess::Running) {
      panel.write("trace\n");
      for (QString l; !(l = test::waitForLine(panel, "trace ", 5000)).isEmpty() && l != "trace end";)
        std::fprintf(stderr, "%s\n", l.toUtf8().constData());
      for (const QString& l : steps) std::fprintf(stderr, "test %s\n", l.toUtf8().constData());
    }
    for (QProcess* p : {&panel, &target, &wm}) test::stopProbe(*p);
  }

  QString xdotool(const QStringList& args) {
    steps << test::traceClock() + " xdotool " + args.join(' ');
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  }

  template <typename Cond>
  bool waitFor(Cond cond, int ms = 20000) {
    return test::pollUntil(cond, ms, 50);
  }

  test::TempHome home;
  test::Xvfb xvfb;
  QProcessEnvironment env;
  QProcess wm, panel, target;
  QStringList steps;  // each xdotool call, with its time
};

ClipItem entry(const QString& id, const QString& text) {
  ClipItem i;
  i.id = id;
  i.text = text;
  i.kind = QStringLiteral("text");
  i.app = QStringLiteral("Нотатки");
  i.at = QDateTime::currentDateTimeUtc();
  return i;
}

// The hot key pressed soon after a hide, and a window manager slow to hand
// the shown panel the keyboard, are the steps that fail on a busy machine:
// the panel once took the keyboard coming to it, just after it asked the
// server where the keyboard was, for the keyboard going away.
TEST_F(ClipPanelX11, TheHotKeyOpensThePanelAndReturnPastesIntoTheWindowBefore) {
  ClipDB d;
  d.items = {entry("1", "Привіт — світ, це вставка"), entry("2", "Друге")};
  home.write("whisper/clipboard/clip.json", encodeClipDB(d));

  target.start(NORK_CLIP_PANEL_PROBE, {"target"});
  const QString targetLine = test::waitForLine(target, "target ", 20000);
  ASSERT_FALSE(targetLine.isEmpty());
  const QString targetWindow = targetLine.section(' ', 1);
  // The window manager gives the new window the focus, or is asked for it.
  ASSERT_TRUE(waitFor([&] {
    if (xdotool({"getactivewindow"}) == targetWindow) return true;
    xdotool({"windowactivate", targetWindow});
    return false;
  })) << "the target window never came to the front";

  panel.start(NORK_CLIP_PANEL_PROBE, {"panel"});
  const QString ready = test::waitForLine(panel, "ready ", 20000);
  ASSERT_FALSE(ready.isEmpty());

  // Opened over a window of its own program, the panel has nothing to paste into.
  const QString own = ready.section(' ', 1);
  ASSERT_TRUE(waitFor([&] {
    if (xdotool({"getactivewindow"}) == own) return true;
    xdotool({"windowactivate", own});
    return false;
  }));
  xdotool({"key", "--clearmodifiers", "shift+super+v"});
  EXPECT_EQ(test::waitForLine(panel, "shown", 20000), "shown 0");
  xdotool({"key", "--clearmodifiers", "shift+super+v"});
  ASSERT_EQ(test::waitForLine(panel, "hidden", 20000), "hidden");
  ASSERT_TRUE(waitFor([&] {
    if (xdotool({"getactivewindow"}) == targetWindow) return true;
    xdotool({"windowactivate", targetWindow});
    return false;
  }));

  xdotool({"key", "--clearmodifiers", "shift+super+v"});
  EXPECT_EQ(test::waitForLine(panel, "shown", 20000), "shown " + targetWindow)
      << "the window in front is the one to paste into";
  xdotool({"key", "--clearmodifiers", "shift+super+v"});
  EXPECT_EQ(test::waitForLine(panel, "hidden", 20000), "hidden") << "the hot key again hides it";

  // Another window taking the keyboard sends the panel away.
  xdotool({"key", "--clearmodifiers", "shift+super+v"});
  ASSERT_EQ(test::waitForLine(panel, "shown", 20000), "shown " + targetWindow);
  ASSERT_TRUE(waitFor([&] { return xdotool({"getactivewindow"}) != targetWindow; }))
      << "the panel never took the keyboard";
  xdotool({"windowactivate", targetWindow});
  EXPECT_EQ(test::waitForLine(panel, "hidden", 20000), "hidden");

  xdotool({"key", "--clearmodifiers", "shift+super+v"});
  ASSERT_EQ(test::waitForLine(panel, "shown", 20000), "shown " + targetWindow);
  // The panel takes the keyboard; Return then pastes the first card back.
  ASSERT_TRUE(waitFor([&] { return xdotool({"getactivewindow"}) != targetWindow; }))
      << "the panel never took the keyboard";
  xdotool({"key", "Return"});
  EXPECT_EQ(test::waitForLine(panel, "hidden", 20000), "hidden");
  EXPECT_EQ(test::waitForLine(target, "text ", 20000), "text Привіт — світ, це вставка");
}

}  // namespace
}  // namespace nork
