// Picking a window for a video on a private X server with a window manager:
// the click picks the front-most ordinary window of another program under the
// pointer; our own windows and docks are passed over; a key cancels.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "child_guard.h"
#include "flow/window_pick.h"
#include "platform/screen_windows.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "xvfb.h"

namespace nork {
namespace {

class ScreenWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"openbox", "xdotool"})
      if (QStandardPaths::findExecutable(tool).isEmpty())
        GTEST_FAIL() << tool << " is not installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(xvfb.start("1200x800x24")) << "Xvfb did not start";
    x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
    wm.setProcessEnvironment(env);
    test::dieWithTest(wm);
    wm.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !words(screen->root, "_NET_SUPPORTING_WM_CHECK").isEmpty(); }, 15000))
        << "openbox did not take the screen";
  }

  void TearDown() override {
    test::stopProbe(wm);
    if (x) xcb_disconnect(x);
  }

  QList<quint32> words(xcb_window_t w, const char* property) {
    return x11Words(x, w, x11Atom(x, property), XCB_ATOM_ANY, 1024);
  }

  // A mapped window of process `pid`, managed by the window manager.
  xcb_window_t window(QRect area, const QByteArray& title, quint32 pid, const char* type = nullptr) {
    const xcb_window_t w = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, w, screen->root, area.x(), area.y(), area.width(),
                      area.height(), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, x11Atom(x, "_NET_WM_NAME"), x11Atom(x, "UTF8_STRING"), 8,
                        title.size(), title.constData());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, x11Atom(x, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1,
                        &pid);
    if (type) {
      const xcb_atom_t t = x11Atom(x, type);
      xcb_change_property(x, XCB_PROP_MODE_REPLACE, w, x11Atom(x, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                          1, &t);
    }
    // The window manager announces itself before it manages what is mapped:
    // the window is mapped again until it is taken in.
    int tries = 0;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          if (words(screen->root, "_NET_CLIENT_LIST_STACKING").contains(w)) return true;
          if (tries++ % 25 == 0) {
            xcb_unmap_window(x, w);
            xcb_map_window(x, w);
            xcb_flush(x);
          }
          return false;
        },
        15000));
    // Placed where asked, whatever the window manager chose.
    const quint32 place[] = {quint32(area.x()), quint32(area.y())};
    xcb_configure_window(x, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    xcb_flush(x);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const auto at = screenWindowArea(xvfb.display(), w);
          return at && at->contains(area.center());
        },
        10000));
    return w;
  }

  bool xdotool(const QStringList& args) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("xdotool", args);
    return p.waitForFinished(10000) && p.exitCode() == 0;
  }

  const quint32 other = 4242;
  const quint32 own = quint32(QCoreApplication::applicationPid());
  test::Xvfb xvfb;
  xcb_connection_t* x = nullptr;
  xcb_screen_t* screen = nullptr;
  QProcessEnvironment env;
  QProcess wm;
};

TEST_F(ScreenWindows, TheFrontOrdinaryWindowOfAnotherProgramIsFound) {
  const xcb_window_t notes = window(QRect(100, 100, 500, 400), "Нотатки — план: тиждень", other);
  window(QRect(150, 150, 200, 150), "Nork", own);
  window(QRect(400, 300, 300, 100), "Панель", other, "_NET_WM_WINDOW_TYPE_DOCK");
  const xcb_window_t front = window(QRect(700, 500, 300, 200), "Термінал", other);

  struct Case {
    QPoint point;
    std::optional<xcb_window_t> found;
  } cases[] = {
      {{200, 200}, notes},  // under our own window
      {{450, 320}, notes},  // under a dock
      {{800, 600}, front},
      {{1150, 20}, std::nullopt},
  };
  for (const Case& c : cases) {
    const auto w = screenWindowAt(xvfb.display(), c.point, own);
    EXPECT_EQ(w ? std::optional<xcb_window_t>(w->id) : std::nullopt, c.found)
        << c.point.x() << "," << c.point.y();
  }
  const auto w = screenWindowAt(xvfb.display(), {120, 120}, own);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->title, "Нотатки — план: тиждень");
  EXPECT_EQ(w->area.size(), QSize(500, 400));
}

TEST_F(ScreenWindows, TheNextClickPicksAndAKeyCancels) {
  ASSERT_TRUE(xdotool({"mousemove", "300", "250"}));
  std::optional<QPoint> clicked;
  auto* pick = new WindowPick(xvfb.display());
  pick->clicked = [&](QPoint p) { clicked = p; };
  ASSERT_TRUE(QTest::qWaitFor([&] { return pick->watching(); }, 10000));
  ASSERT_TRUE(xdotool({"mousedown", "1"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.has_value(); }, 10000));
  ASSERT_TRUE(xdotool({"mouseup", "1"}));
  EXPECT_EQ(*clicked, QPoint(300, 250));

  bool cancelled = false;
  clicked.reset();
  pick = new WindowPick(xvfb.display());
  pick->clicked = [&](QPoint p) { clicked = p; };
  pick->cancelled = [&] { cancelled = true; };
  ASSERT_TRUE(QTest::qWaitFor([&] { return pick->watching(); }, 10000));
  ASSERT_TRUE(xdotool({"keydown", "a"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled; }, 10000));
  ASSERT_TRUE(xdotool({"keyup", "a"}));
  EXPECT_FALSE(clicked);
}

// The picker opens while the program is busy and the user is quick: a click
// or an Escape that is over before the program looks still counts. The
// program stays blocked until xdotool has sent both the press and the release.
TEST_F(ScreenWindows, AClickOrAnEscapeRightAfterItOpensCounts) {
  ASSERT_TRUE(xdotool({"mousemove", "420", "310"}));
  std::optional<QPoint> clicked;
  bool cancelled = false;
  auto* pick = new WindowPick(xvfb.display());
  pick->clicked = [&](QPoint p) { clicked = p; };
  pick->cancelled = [&] { cancelled = true; };
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.has_value() || cancelled; }, 10000))
      << "the click was missed";
  EXPECT_EQ(clicked, QPoint(420, 310));
  EXPECT_FALSE(cancelled);

  clicked.reset();
  pick = new WindowPick(xvfb.display());
  pick->clicked = [&](QPoint p) { clicked = p; };
  pick->cancelled = [&] { cancelled = true; };
  ASSERT_TRUE(xdotool({"key", "Escape"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.has_value() || cancelled; }, 10000))
      << "the Escape was missed";
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(clicked);

  // A key held as the picker opens is no answer until pressed anew.
  cancelled = false;
  ASSERT_TRUE(xdotool({"keydown", "shift"}));
  pick = new WindowPick(xvfb.display());
  pick->clicked = [&](QPoint p) { clicked = p; };
  pick->cancelled = [&] { cancelled = true; };
  ASSERT_TRUE(xdotool({"keyup", "shift"}));
  ASSERT_TRUE(xdotool({"click", "1"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.has_value() || cancelled; }, 10000));
  EXPECT_FALSE(cancelled) << "the release of a held key cancelled";
  EXPECT_EQ(clicked, QPoint(420, 310));
}

}  // namespace
}  // namespace nork
