// Capture and overlays on a private X server with two screens of different sizes:
// each capture has its screen's pixel size, the editors show the screens as
// they were before the overlays (the program's own main-like window in them,
// its bar and toast hidden for the capture and back after, a collapsed panel
// left collapsed), the overlays cover every screen while open and leave nothing
// behind, and another program's window is offered for picking
// where it is, the program's own is not.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStandardPaths>
#include <QStringList>
#include <cstdlib>
#include <memory>

#include "child_guard.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

// The probe's lines up to its "done", or until it goes quiet for `ms`.
QStringList linesUntilDone(QProcess& probe, int ms = 20000) {
  QStringList lines;
  for (QString line; !(line = test::waitForLine(probe, "", ms)).isEmpty() && line != "done";) lines << line;
  return lines;
}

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

  const QStringList lines = linesUntilDone(probe);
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
  for (const char* line : {"floating seen=true", "own shown=true", "bar hidden=true", "toast hidden=true",
                           "own back=true", "bar back=true", "toast back=true", "collapsed stays=true",
                           "editor 0 untouched=true", "editor 1 untouched=true", "covered 0=true",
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
  const QStringList lines = linesUntilDone(probe);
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

// Click-to-pick under a window manager: a minimised window and one moved to
// another desktop are not there to be picked; the click falls through to what
// is really on the screen. A window picked by its title bar comes with its frame.
TEST(ShotCaptureX11, APickFindsOnlyWindowsReallyOnTheScreenWithTheirFrames) {
  for (const char* tool : {"openbox", "xdotool"})
    if (QStandardPaths::findExecutable(tool).isEmpty())
      GTEST_FAIL() << tool << " is not installed (scripts/deps.sh installs it)";
  test::TempHome home;
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start("1000x700x24"));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  xcb_connection_t* x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(x));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const auto words = [&](xcb_window_t w, const char* property) {
    return x11Words(x, w, x11Atom(x, property), XCB_ATOM_ANY, 64);
  };
  QProcess wm;
  test::dieWithTest(wm);
  wm.setProcessEnvironment(env);
  wm.start("openbox", {"--sm-disable"});
  ASSERT_TRUE(test::pollUntil([&] { return !words(root, "_NET_SUPPORTING_WM_CHECK").isEmpty(); }, 15000));
  const auto xdotool = [&](const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
  };
  // Another program's window, taken in by the window manager.
  const quint32 pid = 4242;
  const auto window = [&](const QByteArray& title) {
    const xcb_window_t w = xcb_generate_id(x);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, w, root, 0, 0, 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, x11Atom(x, "_NET_WM_NAME"), x11Atom(x, "UTF8_STRING"), 8,
                        quint32(title.size()), title.constData());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, x11Atom(x, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    int tries = 0;
    EXPECT_TRUE(test::pollUntil(
        [&] {
          if (words(root, "_NET_CLIENT_LIST_STACKING").contains(w)) return true;
          if (tries++ % 25 == 0) {
            xcb_unmap_window(x, w);
            xcb_map_window(x, w);
            xcb_flush(x);
          }
          return false;
        },
        15000));
    return w;
  };
  // Where a window is with its frame, in root coordinates.
  const auto framed = [&](xcb_window_t w) -> QRect {
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, w, root, 0, 0), nullptr), &std::free);
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr), &std::free);
    const QList<quint32> e = words(w, "_NET_FRAME_EXTENTS");
    if (!at || !g || e.size() != 4) return {};
    return QRect(at->dst_x - int(e[0]), at->dst_y - int(e[2]), g->width + int(e[0] + e[1]),
                 g->height + int(e[2] + e[3]));
  };
  const auto placed = [&](xcb_window_t w, QPoint frameAt) {
    EXPECT_TRUE(xdotool(
        {"windowmove", QString::number(w), QString::number(frameAt.x()), QString::number(frameAt.y())}));
    EXPECT_TRUE(test::pollUntil([&] { return framed(w).topLeft() == frameAt; }, 10000))
        << "placed at " << framed(w).x() << "," << framed(w).y();
    return framed(w);
  };

  const xcb_window_t minimised = window("Нотатки — згорнуті");
  const QRect minimisedAt = placed(minimised, {40, 60});
  const xcb_window_t elsewhere = window("Таблиця — інший стіл");
  const QRect elsewhereAt = placed(elsewhere, {600, 60});
  const xcb_window_t shown = window("Листування — тут");
  const QRect shownAt = placed(shown, {360, 380});
  ASSERT_FALSE(minimisedAt.isEmpty());
  ASSERT_GT(shownAt.height(), 200) << "a title bar above the window";
  ASSERT_TRUE(xdotool({"windowminimize", QString::number(minimised)}));
  ASSERT_TRUE(xdotool({"set_desktop_for_window", QString::number(elsewhere), "1"}));
  ASSERT_TRUE(test::pollUntil(
      [&] {
        const QList<quint32> desktop = words(elsewhere, "_NET_WM_DESKTOP");
        return words(minimised, "_NET_WM_STATE").contains(x11Atom(x, "_NET_WM_STATE_HIDDEN")) &&
               !desktop.isEmpty() && desktop.first() == 1;
      },
      10000));

  QProcess probe;
  test::dieWithTest(probe);
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(NORK_SHOT_PROBE, {"pick"});
  ASSERT_FALSE(test::waitForLine(probe, "open", 20000).isEmpty());
  const auto rectText = [](QRect r) {
    return QStringLiteral("picked %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  };
  const QString wholeScreen = rectText({0, 0, 1000, 700});
  const struct {
    const char* name;
    QPoint at;
    QString picked;
  } clicks[] = {
      {"where the minimised window was", minimisedAt.center(), wholeScreen},
      {"where the window of the other desktop was", elsewhereAt.center(), wholeScreen},
      {"on the title bar of the window shown", {shownAt.center().x(), shownAt.top() + 4}, rectText(shownAt)},
      {"inside the window shown", shownAt.center(), rectText(shownAt)},
  };
  for (const auto& c : clicks) {
    ASSERT_TRUE(xdotool({"mousemove", QString::number(c.at.x()), QString::number(c.at.y()), "click", "1"}));
    EXPECT_EQ(test::waitForLine(probe, "picked", 10000), c.picked) << c.name;
  }
  test::stopProbe(probe);
  test::stopProbe(wm);
  xcb_disconnect(x);
}

// The real bar with a toast up: a change of the bar's state and a new toast
// while the picture is taken show nothing, so the editor holds the screen as it
// was without the program; the bar comes back once the overlays close, the
// toast whose time ran out under them does not.
TEST(ShotCaptureX11, NothingOfTheBarGetsIntoThePicture) {
  test::TempHome home;
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start(QStringList{"-screen", "0", "640x480x24"})) << "Xvfb did not start";
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  QProcess probe;
  test::dieWithTest(probe);
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  probe.start(NORK_SHOT_PROBE, {"bar"});
  ASSERT_TRUE(probe.waitForStarted(5000));
  const QStringList lines = linesUntilDone(probe, 30000);
  test::stopProbe(probe);
  const QString all = lines.join('\n');
  for (const char* line :
       {"bar seen=true", "editor bare=true", "off while open=true", "bar back=true", "toast back=false"})
    EXPECT_TRUE(lines.contains(line)) << line << "\n" << all.toStdString();
  // How long the editor took to come, for the record: the machine sets it.
  for (const QString& line : lines)
    if (line.startsWith("opened ms=")) RecordProperty("editorMs", line.mid(10).toStdString());
}

// One X screen split into two monitors, as a wide desktop is: the right one's
// pictures begin at its own corner, not the screen's. A floating panel hidden
// there for the grab is repainted over by the server's background at once, so
// the picture comes without a word; over another program that never repaints,
// the shot waits its while and says it was taken before the repaint.
TEST(ShotCaptureX11, TheRepaintIsSeenWhereThePanelWasOnTheRightMonitor) {
  const struct {
    const char* what;
    bool neverRepaintedBeneath;
  } cases[] = {
      {"the server's background beneath", false},
      {"a window that never repaints beneath", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempHome home;
    test::Xvfb xvfb;
    // Without -noreset the server forgets the monitors when xrandr leaves.
    ASSERT_TRUE(xvfb.start(QStringList{"-noreset", "-screen", "0", "1280x480x24"})) << "Xvfb did not start";
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    for (const QStringList& monitor : {QStringList{"left", "640/170x480/127+0+0", "screen"},
                                       QStringList{"right", "640/170x480/127+640+0", "none"}}) {
      QProcess xrandr;
      xrandr.setProcessEnvironment(env);
      xrandr.setProcessChannelMode(QProcess::MergedChannels);
      xrandr.start("xrandr", QStringList{"--setmonitor"} + monitor);
      ASSERT_TRUE(xrandr.waitForFinished(10000) && xrandr.exitCode() == 0)
          << "xrandr failed (scripts/deps.sh installs it): " << xrandr.readAll().toStdString();
    }
    xcb_connection_t* x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    if (c.neverRepaintedBeneath) {
      // No background: what a window above it left stays on the screen.
      const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
      const xcb_window_t w = xcb_generate_id(x);
      const quint32 values[] = {XCB_BACK_PIXMAP_NONE, 1};
      xcb_create_window(x, XCB_COPY_FROM_PARENT, w, screen->root, 640, 0, 640, 480, 0,
                        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                        XCB_CW_BACK_PIXMAP | XCB_CW_OVERRIDE_REDIRECT, values);
      xcb_map_window(x, w);
      free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
    }
    QProcess probe;
    test::dieWithTest(probe);
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    probe.start(NORK_SHOT_PROBE, {"repaint"});
    ASSERT_TRUE(probe.waitForStarted(5000));
    const QStringList lines = linesUntilDone(probe);
    test::stopProbe(probe);
    xcb_disconnect(x);
    const QString all = lines.join('\n');
    ASSERT_TRUE(lines.contains("screens 2")) << all.toStdString();
    ASSERT_TRUE(lines.contains("panel seen=true on right")) << all.toStdString();
    EXPECT_TRUE(lines.contains("panels 2")) << all.toStdString();
    QFile log(home.file(".local/state/nork/nork-shot.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(written.contains("captured 640x480 + 640x480\n")) << written.toStdString();
    EXPECT_EQ(written.contains("taken before the screen was repainted where the bar was\n"),
              c.neverRepaintedBeneath)
        << written.toStdString();
  }
}

}  // namespace
}  // namespace nork
