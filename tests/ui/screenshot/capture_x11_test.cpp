// Capture and overlays on a private X server with two screens of different sizes:
// each capture has its screen's pixel size, the editors show the screens as
// they were before the overlays, the overlays cover every screen while open and
// leave nothing behind, and another program's window is offered for picking
// where it is, the program's own is not.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "child_guard.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

TEST(ShotCaptureX11, EveryScreenAtPixelSizeAndNoTraceOfTheOverlays) {
  test::TempHome home;
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start(QStringList{"-screen", "0", "640x480x24", "-screen", "1", "400x300x24"}))
      << "Xvfb did not start";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  // Another program's windows, to be offered for picking when large enough.
  QProcess other;
  test::dieWithTest(other);
  other.setProcessEnvironment(env);
  other.start(NORK_SHOT_PROBE, {"window"});
  ASSERT_FALSE(test::waitForLine(other, "shown", 20000).isEmpty());

  QProcess probe;
  test::dieWithTest(probe);
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(NORK_SHOT_PROBE, {});
  ASSERT_TRUE(probe.waitForStarted(5000));

  QStringList lines;
  for (QString line; !(line = test::waitForLine(probe, "", 20000)).isEmpty() && line != "done";)
    lines << line;
  test::stopProbe(probe);
  test::stopProbe(other);
  const QString all = lines.join('\n');
  EXPECT_TRUE(lines.contains("screen 640x480 capture 640x480")) << all.toStdString();
  EXPECT_TRUE(lines.contains("screen 400x300 capture 400x300")) << all.toStdString();
  EXPECT_TRUE(lines.contains("windows 2")) << "the program's own window and one 40 wide are left out\n"
                                           << all.toStdString();
  EXPECT_TRUE(lines.contains("window 50,60 300x200")) << all.toStdString();
  EXPECT_TRUE(lines.contains("window 400,200 41x41")) << all.toStdString();
  EXPECT_TRUE(lines.contains("panels 2")) << all.toStdString();
  for (const char* line : {"editor 0 untouched=true", "editor 1 untouched=true", "covered 0=true",
                           "covered 1=true", "closed 0 same=true", "closed 1 same=true"})
    EXPECT_TRUE(lines.contains(line)) << line << "\n" << all.toStdString();
}

// SIGUSR1 opens the overlays, the process lives on, and a moment later each
// screen is photographed with them on it, in the user's own folder.
TEST(ShotCaptureX11, TheUserSignalPhotographsEveryScreenWithItsOverlay) {
  test::TempHome home;
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start(QStringList{"-screen", "0", "640x480x24", "-screen", "1", "400x300x24"}));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess probe;
  test::dieWithTest(probe);
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(NORK_SHOT_PROBE, {"live"});
  ASSERT_TRUE(probe.waitForStarted(5000));
  QStringList lines;
  for (QString line; !(line = test::waitForLine(probe, "", 20000)).isEmpty() && line != "done";)
    lines << line;
  test::stopProbe(probe);
  const QString all = lines.join('\n');
  EXPECT_TRUE(lines.contains("panels 2")) << all.toStdString();
  EXPECT_TRUE(lines.contains("live 0 640x480")) << all.toStdString();
  EXPECT_TRUE(lines.contains("live 1 400x300")) << all.toStdString();
  QFile log(home.file(".local/state/nork/nork-shot.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QString written = QString::fromUtf8(log.readAll());
  EXPECT_TRUE(written.contains("live saved 0\n"));
  EXPECT_TRUE(written.contains("live saved 1\n"));
}

// The overlays take the keyboard: Escape pressed on the X server, with no
// window manager to give them the focus, closes them.
TEST(ShotCaptureX11, TheOverlaysTakeTheKeyboard) {
  test::TempHome home;
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start("800x600x24"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess probe;
  test::dieWithTest(probe);
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(NORK_SHOT_PROBE, {"keys"});
  ASSERT_FALSE(test::waitForLine(probe, "open", 20000).isEmpty());
  QProcess key;
  key.setProcessEnvironment(env);
  key.start("xdotool", {"key", "Escape"});
  ASSERT_TRUE(key.waitForFinished(10000));
  EXPECT_FALSE(test::waitForLine(probe, "closed", 10000).isEmpty());
  test::stopProbe(probe);
}

}  // namespace
}  // namespace nork
