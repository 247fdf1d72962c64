// The bar on a private X server under a real window manager: it sits at its
// edge, stays above another program's window, and a click on it leaves the
// keyboard focus with that program; the AI result card takes the keyboard and
// gives it back to the program it was made for; without a compositor the
// orb and the cards beside the bar show the desktop around them, not black,
// and with one they stay whole.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QStandardPaths>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>

#include "child_guard.h"
#include "flow/bar_model.h"
#include "flow/bar_place.h"
#include "flow/flow_cfg.h"
#include "flow/screen_files.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "program_tiles.h"
#include "temp_home.h"
#include "ui/bar/bar_view.h"
#include "xvfb.h"

namespace nork {
namespace {

class BarX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("openbox").isEmpty())
      GTEST_FAIL() << "openbox is not installed (scripts/deps.sh installs it)";
    ASSERT_FALSE(QStandardPaths::findExecutable("xmessage").isEmpty());
    ASSERT_TRUE(xvfb.start("1400x900x24")) << "Xvfb did not start";
    x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");

    wm.setProcessEnvironment(env);
    wm.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test::dieWithTest(wm);
    wm.start("openbox", {"--sm-disable"});
    ASSERT_TRUE(waitFor([&] { return !words(screen->root, "_NET_SUPPORTING_WM_CHECK").isEmpty(); }))
        << "openbox did not take the screen";
    // It announces itself before it manages what is mapped: a window of ours,
    // mapped again until it is taken in, shows that it does.
    const xcb_window_t trial = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, trial, screen->root, 0, 0, 10, 10, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    int tries = 0;
    ASSERT_TRUE(waitFor([&] {
      if (words(screen->root, "_NET_CLIENT_LIST").contains(trial)) return true;
      if (tries++ % 25 == 0) {
        xcb_unmap_window(x, trial);
        xcb_map_window(x, trial);
        xcb_flush(x);
      }
      return false;
    })) << "openbox manages no window";
    xcb_destroy_window(x, trial);
    xcb_flush(x);
    ASSERT_TRUE(waitFor([&] { return words(screen->root, "_NET_CLIENT_LIST").isEmpty(); }));
  }

  void TearDown() override {
    test::stopProbe(probe);
    test::stopProbe(other_);
    test::stopProbe(wm);
    if (x) xcb_disconnect(x);
  }

  template <typename Cond>
  bool waitFor(Cond cond, int ms = 10000) {
    return test::pollUntil(cond, ms);
  }

  QList<quint32> words(xcb_window_t w, const char* property) {
    return x11Words(x, w, x11Atom(x, property), XCB_ATOM_ANY, 1024);
  }

  quint32 active() {
    const QList<quint32> w = words(screen->root, "_NET_ACTIVE_WINDOW");
    return w.isEmpty() ? 0 : w.first();
  }

  QRect rootRect(xcb_window_t w) {
    QRect out;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr);
    xcb_translate_coordinates_reply_t* at =
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, w, screen->root, 0, 0), nullptr);
    if (g && at) out = QRect(at->dst_x, at->dst_y, g->width, g->height);
    std::free(g);
    std::free(at);
    return out;
  }

  // The top-level frame the window manager put around a client, or the client itself.
  xcb_window_t frameOf(xcb_window_t w) {
    for (;;) {
      xcb_query_tree_reply_t* t = xcb_query_tree_reply(x, xcb_query_tree(x, w), nullptr);
      if (!t) return w;
      const xcb_window_t parent = t->parent;
      std::free(t);
      if (parent == screen->root || parent == XCB_NONE) return w;
      w = parent;
    }
  }

  // Stacking from bottom to top, as the server keeps it among the top-level windows.
  int stackIndex(xcb_window_t frame) {
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(x, xcb_query_tree(x, screen->root), nullptr);
    int found = -1;
    if (t) {
      const xcb_window_t* kids = xcb_query_tree_children(t);
      for (int i = 0; i < xcb_query_tree_children_length(t); ++i)
        if (kids[i] == frame) found = i;
    }
    std::free(t);
    return found;
  }

  void fake(quint8 type, quint8 detail, int rootX = 0, int rootY = 0) {
    xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? screen->root : XCB_NONE, qint16(rootX), qint16(rootY), 0);
    xcb_flush(x);
  }

  // A request about `w` to the window manager, as a pager sends it.
  void clientMessage(xcb_window_t w, const char* type, std::initializer_list<quint32> data) {
    xcb_client_message_event_t e = {};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = w;
    e.type = x11Atom(x, type);
    std::copy(data.begin(), data.end(), e.data.data32);
    xcb_send_event(x, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&e));
    xcb_flush(x);
  }

  void activate(xcb_window_t w) { clientMessage(w, "_NET_ACTIVE_WINDOW", {2}); }

  // Another program's window, focused, as the user's.
  quint32 startOther() {
    other_.setProcessEnvironment(env);
    test::dieWithTest(other_);
    other_.start("xmessage", {"-geometry", "700x600+0+0", "Редактор — чернетка"});
    // The focus is asked for as a pager does for the user, should the window
    // manager not give it by itself.
    if (!waitFor([&] { return !words(screen->root, "_NET_CLIENT_LIST").isEmpty(); })) return 0;
    const quint32 other = words(screen->root, "_NET_CLIENT_LIST").first();
    const bool focused = waitFor([&] {
      if (active() == other) return true;
      activate(other);
      QThread::msleep(100);
      return active() == other;
    });
    return focused ? other : 0;
  }

  // Where the closed bar's orb is inside the bar's window at a place.
  static QPoint orbIn(const QString& edge, double at) {
    BarModel m;
    m.edge.set(edge);
    m.at.set(at);
    const test::ProgramTiles bar;
    const BarView view(m, bar.tiles);
    return view.arrangement().orb.center().toPoint();
  }

  // A managed window by its title; 0 while there is none.
  xcb_window_t windowNamed(const QString& title) {
    const xcb_atom_t name = x11Atom(x, "_NET_WM_NAME");
    const xcb_atom_t utf8 = x11Atom(x, "UTF8_STRING");
    for (quint32 w : words(screen->root, "_NET_CLIENT_LIST")) {
      xcb_get_property_reply_t* r =
          xcb_get_property_reply(x, xcb_get_property(x, 0, w, name, utf8, 0, 256), nullptr);
      const QString got = r ? QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(r)),
                                                xcb_get_property_value_length(r))
                            : QString();
      std::free(r);
      if (got == title) return w;
    }
    return 0;
  }

  // The screen as the user sees it: what the server shows on the root, our
  // windows included.
  QImage screenImage() {
    const int w = screen->width_in_pixels, h = screen->height_in_pixels;
    xcb_get_image_reply_t* r = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, quint16(w), quint16(h), ~0u),
        nullptr);
    if (!r) return {};
    QImage out = QImage(xcb_get_image_data(r), w, h, QImage::Format_RGB32).copy();
    std::free(r);
    return out;
  }

  // Gives the desktop a colour of its own, that no window of ours paints.
  void paintDesktop() {
    xcb_change_window_attributes(x, screen->root, XCB_CW_BACK_PIXEL, &desktop);
    xcb_clear_area(x, 0, screen->root, 0, 0, 0, 0);
    xcb_flush(x);
  }
  static constexpr quint32 desktop = 0x2E8B57;

  // Waits until the window is drawn at `drawn` and shows the desktop at each
  // of `outside` (in the window's coordinates); on failure says what those
  // points showed. The screen goes into NORK_TEST_SNAPSHOTS as `name`.
  ::testing::AssertionResult showsDesktopAround(xcb_window_t w, QPoint drawn, const QList<QPoint>& outside,
                                                const QString& name) {
    QImage shot;
    QRect at;
    const bool ok = waitFor(
        [&] {
          at = rootRect(w);
          shot = screenImage();
          if (at.isEmpty() || shot.isNull() || (shot.pixel(at.topLeft() + drawn) & 0xFFFFFF) == desktop)
            return false;
          return std::all_of(outside.begin(), outside.end(), [&](QPoint p) {
            const QPoint q = at.topLeft() + p;
            return !shot.rect().contains(q) || (shot.pixel(q) & 0xFFFFFF) == desktop;
          });
        },
        20000);
    if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !dir.isEmpty() && !shot.isNull())
      shot.save(dir + "/" + name + ".png");
    if (ok) return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure();
    failure << "window at " << at.x() << "," << at.y() << " " << at.width() << "x" << at.height() << ":";
    for (QPoint p : QList<QPoint>{drawn} + outside) {
      const QPoint q = at.topLeft() + p;
      if (shot.rect().contains(q))
        failure << QString(" (%1,%2)=#%3")
                       .arg(p.x())
                       .arg(p.y())
                       .arg(shot.pixel(q) & 0xFFFFFF, 6, 16, QChar('0'))
                       .toStdString();
    }
    return failure;
  }

  // Starts the bar's program and waits for the bar's window.
  xcb_window_t startBar(const QStringList& args = {}) {
    probe.setProcessEnvironment(env);
    probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    test::dieWithTest(probe);
    probe.start(NORK_BAR_PROBE, args);
    const QString barLine = test::waitForLine(probe, "bar ", 60000);
    return barLine.isEmpty() ? 0 : xcb_window_t(barLine.section(' ', 1).toULongLong());
  }

  test::TempHome home;
  test::Xvfb xvfb;
  QProcess wm, probe, other_;
  QProcessEnvironment env;
  xcb_connection_t* x = nullptr;
  xcb_screen_t* screen = nullptr;
};

TEST_F(BarX11, SitsAtItsEdgeAboveOthersAndLeavesTheFocusAlone) {
  // Another program's window, large and focused, under where the bar goes.
  other_.setProcessEnvironment(env);
  test::dieWithTest(other_);
  other_.start("xmessage", {"-geometry", "700x600+0+0", "Редактор — чернетка"});
  // The focus is asked for as a pager does for the user, should the window
  // manager not give it by itself.
  ASSERT_TRUE(waitFor([&] { return !words(screen->root, "_NET_CLIENT_LIST").isEmpty(); }));
  const quint32 other = words(screen->root, "_NET_CLIENT_LIST").first();
  ASSERT_TRUE(waitFor([&] {
    if (active() == other) return true;
    activate(other);
    QThread::msleep(100);
    return active() == other;
  })) << "the other window never got the focus";

  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test::dieWithTest(probe);
  probe.start(NORK_BAR_PROBE, {});
  const QString barLine = test::waitForLine(probe, "bar ", 60000);
  ASSERT_FALSE(barLine.isEmpty());
  const auto bar = xcb_window_t(barLine.section(' ', 1).toULongLong());

  // At the left edge, 2 past it, 0.35 of the way down the 900-high screen,
  // the size of the open bar's main list with its margin.
  const QRect expected(-2, qRound((900 - 349) * 0.35), 80, 349);
  ASSERT_TRUE(waitFor([&] { return rootRect(bar) == expected; }))
      << "bar at " << rootRect(bar).x() << "," << rootRect(bar).y();
  EXPECT_TRUE(words(bar, "_NET_WM_STATE").contains(x11Atom(x, "_NET_WM_STATE_ABOVE")));
  // On every desktop, as the window manager keeps it.
  EXPECT_EQ(words(bar, "_NET_WM_DESKTOP"), QList<quint32>{0xFFFFFFFF});
  const QList<quint32> hints = words(bar, "WM_HINTS");
  ASSERT_GE(hints.size(), 2);
  EXPECT_EQ(hints[1], 0u) << "the bar asks never to get the keyboard focus";
  EXPECT_EQ(active(), other) << "showing the bar took the focus";

  // The other program raises itself: the bar stays above it. A state change
  // asked for after the raise shows when the window manager has handled both.
  const quint32 above = XCB_STACK_MODE_ABOVE;
  xcb_configure_window(x, other, XCB_CONFIG_WINDOW_STACK_MODE, &above);
  const xcb_atom_t marker = x11Atom(x, "_NET_WM_STATE_SKIP_PAGER");
  clientMessage(other, "_NET_WM_STATE", {1, marker});
  ASSERT_TRUE(waitFor([&] { return words(other, "_NET_WM_STATE").contains(marker); }))
      << "the window manager never handled the raise";
  EXPECT_GT(stackIndex(frameOf(bar)), stackIndex(frameOf(other)));

  // A click on the bar: it snaps where it was, and the focus stays where it was.
  const QPoint inside = expected.topLeft() + orbIn("left", 0.35);
  fake(XCB_MOTION_NOTIFY, 0, inside.x(), inside.y());
  fake(XCB_BUTTON_PRESS, 1);
  fake(XCB_BUTTON_RELEASE, 1);
  const QString snapped = test::waitForLine(probe, "edge ", 10000);
  EXPECT_EQ(snapped, "edge left 0.350");
  EXPECT_EQ(active(), other);
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
  ASSERT_NE(focus, nullptr);
  EXPECT_NE(focus->focus, bar);
  std::free(focus);
  EXPECT_EQ(rootRect(bar), expected);
}

// The user takes the bar by its orb and drags it to the bottom of the screen:
// it follows the pointer, snaps to the bottom edge on release, and the new
// place is in the settings file.
TEST_F(BarX11, DragsByItsBackgroundAndSnapsToTheNearestEdge) {
  home.installGlobals();
  const xcb_window_t bar = startBar();
  ASSERT_NE(bar, 0u);
  const QRect start(-2, qRound((900 - 349) * 0.35), 80, 349);
  ASSERT_TRUE(waitFor([&] { return rootRect(bar) == start; }));
  const QPoint grip = start.topLeft() + orbIn("left", 0.35);
  fake(XCB_MOTION_NOTIFY, 0, grip.x(), grip.y());
  fake(XCB_BUTTON_PRESS, 1);
  // In steps, as a hand moves, to 60 above the bottom, a third of the way along.
  const QPoint drop(470, 840);
  for (int i = 1; i <= 20; ++i) {
    const QPoint at = grip + (drop - grip) * i / 20;
    fake(XCB_MOTION_NOTIFY, 0, at.x(), at.y());
    QThread::msleep(15);
  }
  // The bar is under the pointer, held where it was taken.
  const QRect held(start.topLeft() + drop - grip, start.size());
  ASSERT_TRUE(waitFor([&] { return rootRect(bar) == held; }))
      << "bar at " << rootRect(bar).x() << "," << rootRect(bar).y();
  fake(XCB_BUTTON_RELEASE, 1);

  const BarSnap snapped = snapBar(QRectF(0, 0, 1400, 900), QRectF(held));
  ASSERT_EQ(snapped.edge, "bottom");
  const QString line = test::waitForLine(probe, "edge ", 10000);
  EXPECT_EQ(line, QString("edge bottom %1").arg(snapped.at, 0, 'f', 3));
  const FlowCfg saved = loadFlowCfg();
  EXPECT_EQ(saved.edge, "bottom");
  EXPECT_NEAR(saved.at, snapped.at, 1e-9);
  // Placed on the bottom edge, 2 past it, lying along it.
  QRect placed;
  ASSERT_TRUE(waitFor([&] {
    placed = rootRect(bar);
    return placed.bottom() == 901 && placed.width() > placed.height();
  })) << "bar at "
      << placed.x() << "," << placed.y() << " " << placed.width() << "x" << placed.height();
}

// The program is killed while it makes a video of the screen: started again,
// it files the video with the meeting it was made for.
TEST_F(BarX11, AVideoOfAKilledProgramIsFiledAtTheNextStart) {
  home.installGlobals();
  const QString stem = "2026-12-14 16-00 — Ретро — команда";
  ASSERT_NE(startBar({"video", stem}), 0u);
  const QString video = test::waitForLine(probe, "video ", 60000).section(' ', 1);
  ASSERT_FALSE(video.isEmpty()) << "no frames in the video";
  ASSERT_TRUE(QFileInfo::exists(video));
  probe.kill();
  ASSERT_TRUE(probe.waitForFinished(10000));
  ASSERT_TRUE(QFileInfo::exists(video)) << "the killed program's video is where it was written";

  ASSERT_NE(startBar(), 0u);
  const QString filed = screenAttachFolder(stem) + "/Запис екрана.mp4";
  EXPECT_TRUE(waitFor([&] { return QFileInfo::exists(filed); }));
  EXPECT_FALSE(QFileInfo::exists(video));
  EXPECT_TRUE(QDir(QFileInfo(video).path()).entryList(QDir::Files | QDir::Hidden).isEmpty())
      << QDir(QFileInfo(video).path()).entryList(QDir::Files | QDir::Hidden).join(' ').toStdString();
}

// The same screen under a window manager that carries out a window's moves
// late, or holds them until told: the test is that window manager.
class BarX11LateMoves : public BarX11 {
 protected:
  void SetUp() override {
    ASSERT_TRUE(xvfb.start("1400x900x24")) << "Xvfb did not start";
    x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", xvfb.display());
    env.insert("QT_QPA_PLATFORM", "xcb");
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error =
        xcb_request_check(x, xcb_change_window_attributes_checked(x, screen->root, XCB_CW_EVENT_MASK, &mask));
    ASSERT_EQ(error, nullptr) << "another window manager holds the screen";
  }

  // Answers what the clients asked of the window manager since the last call:
  // maps every window, and moves or sizes it at once unless moves are held.
  void manage() {
    while (xcb_generic_event_t* e = xcb_poll_for_event(x)) {
      const quint8 type = e->response_type & 0x7f;
      if (type == XCB_MAP_REQUEST) {
        xcb_map_window(x, reinterpret_cast<xcb_map_request_event_t*>(e)->window);
      } else if (type == XCB_CONFIGURE_REQUEST) {
        const auto request = *reinterpret_cast<xcb_configure_request_event_t*>(e);
        if (holding)
          held.append(request);
        else
          configure(request);
      }
      std::free(e);
    }
    xcb_flush(x);
  }

  void configure(const xcb_configure_request_event_t& r) {
    QList<quint32> values;
    const quint16 mask = r.value_mask;
    if (mask & XCB_CONFIG_WINDOW_X) values << quint32(qint32(r.x));
    if (mask & XCB_CONFIG_WINDOW_Y) values << quint32(qint32(r.y));
    if (mask & XCB_CONFIG_WINDOW_WIDTH) values << r.width;
    if (mask & XCB_CONFIG_WINDOW_HEIGHT) values << r.height;
    if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH) values << r.border_width;
    if (mask & XCB_CONFIG_WINDOW_SIBLING) values << r.sibling;
    if (mask & XCB_CONFIG_WINDOW_STACK_MODE) values << r.stack_mode;
    xcb_configure_window(x, r.window, mask, values.constData());
    xcb_flush(x);
  }

  bool holding = false;
  QList<xcb_configure_request_event_t> held;
};

// The release comes while the window manager has moved the bar only part of
// the way: the bar snaps where the drag left it, not where its frame stood.
TEST_F(BarX11LateMoves, TheSnapFollowsTheDragNotTheLateFrame) {
  home.installGlobals();
  const xcb_window_t bar = startBar();
  ASSERT_NE(bar, 0u);
  const QRect start(-2, qRound((900 - 349) * 0.35), 80, 349);
  ASSERT_TRUE(waitFor([&] {
    manage();
    return rootRect(bar) == start;
  })) << "bar at "
      << rootRect(bar).x() << "," << rootRect(bar).y();
  const QPoint grip = start.topLeft() + orbIn("left", 0.35);
  fake(XCB_MOTION_NOTIFY, 0, grip.x(), grip.y());
  fake(XCB_BUTTON_PRESS, 1);
  holding = true;
  const QPoint drop(470, 840);
  for (int i = 1; i <= 20; ++i) {
    fake(XCB_MOTION_NOTIFY, 0, (grip + (drop - grip) * i / 20).x(), (grip + (drop - grip) * i / 20).y());
    QThread::msleep(15);
    manage();
  }
  // The bar asked to stand under the pointer; the window manager has not moved it yet.
  const QPoint dropped(start.topLeft() + drop - grip);
  ASSERT_TRUE(waitFor([&] {
    manage();
    return !held.isEmpty() && QPoint(held.last().x, held.last().y) == dropped;
  })) << held.size()
      << " moves asked";
  ASSERT_GE(held.size(), 2);
  // It carries out the first move just before the release comes, and no
  // more of them: the bar's own placing after the snap moves it on.
  configure(held.first());
  fake(XCB_BUTTON_RELEASE, 1);
  holding = false;

  const BarSnap snapped = snapBar(QRectF(0, 0, 1400, 900), QRectF(QRect(dropped, start.size())));
  ASSERT_EQ(snapped.edge, "bottom");
  QString line;
  ASSERT_TRUE(waitFor([&] {
    manage();
    while (probe.canReadLine()) {
      const QString got = QString::fromUtf8(probe.readLine()).trimmed();
      if (got.startsWith("edge ")) line = got;
    }
    probe.waitForReadyRead(10);
    return !line.isEmpty();
  })) << "the bar did not snap";
  EXPECT_EQ(line, QString("edge bottom %1").arg(snapped.at, 0, 'f', 3));
  EXPECT_EQ(loadFlowCfg().edge, "bottom");
}

// A notice comes at the start and the keys panel shows after it (on a busy
// machine the panel's half second passes after the notice): the notice stays
// above the panel, where its text can be read.
TEST_F(BarX11, ANoticeStaysAboveTheKeysPanelShownAfterIt) {
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test::dieWithTest(probe);
  probe.start(NORK_BAR_PROBE, {"toast"});
  const QString line = test::waitForLine(probe, "toast ", 60000);
  ASSERT_FALSE(line.isEmpty());
  const auto toast = xcb_window_t(line.section(' ', 1, 1).toULongLong());
  const auto keys = xcb_window_t(line.section(' ', 3, 3).toULongLong());
  ASSERT_NE(keys, 0u) << "no keys panel was made";
  // Both taken in by the window manager, which then keeps their order.
  ASSERT_TRUE(waitFor([&] {
    const QList<quint32> managed = words(screen->root, "_NET_CLIENT_LIST");
    return managed.contains(toast) && managed.contains(keys);
  })) << "the window manager did not take both windows in";
  EXPECT_TRUE(waitFor([&] { return stackIndex(frameOf(toast)) > stackIndex(frameOf(keys)); }))
      << "the keys panel lies over the notice: toast " << stackIndex(frameOf(toast)) << ", keys "
      << stackIndex(frameOf(keys));
}

TEST_F(BarX11, CardTakesTheKeyboardAndGivesItBackOnInsert) {
  const quint32 other = startOther();
  ASSERT_NE(other, 0u) << "the other window never got the focus";

  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test::dieWithTest(probe);
  probe.start(NORK_BAR_PROBE, {"card"});
  const QString focused = test::waitForLine(probe, "focused ", 15000);
  ASSERT_FALSE(focused.isEmpty()) << "the card never had the keyboard";
  const auto card = xcb_window_t(focused.section(' ', 1).toULongLong());
  EXPECT_NE(card, other);

  // The user turns to a third program; the card stays where it is. The
  // program's own windows may still be coming up, so the third is known by
  // its size, not by being new.
  QProcess third;
  third.setProcessEnvironment(env);
  test::dieWithTest(third);
  third.start("xmessage", {"-geometry", "300x200+800+500", "Інша програма"});
  quint32 elsewhere = 0;
  ASSERT_TRUE(waitFor(
      [&] {
        for (quint32 w : words(screen->root, "_NET_CLIENT_LIST"))
          if (w != other && rootRect(w).size() == QSize(300, 200)) elsewhere = w;
        return elsewhere != 0;
      },
      30000));
  ASSERT_TRUE(waitFor(
      [&] {
        if (active() == elsewhere) return true;
        activate(elsewhere);
        QThread::msleep(100);
        return active() == elsewhere;
      },
      30000))
      << "the third program never got the focus";

  // Inserted: the card goes, the program it was made for has the keyboard
  // again, and only then is the text handed over.
  // A lone tap of Control, read by the trigger poll, inserts. A tap the poll
  // missed on a busy machine is simply tapped again.
  const auto tap = [&] {
    QProcess xdotool;
    xdotool.setProcessEnvironment(env);
    xdotool.start("xdotool", {"keydown", "Control_L", "sleep", "0.15", "keyup", "Control_L"});
    return xdotool.waitForFinished(5000) && xdotool.exitCode() == 0;
  };
  bool back = false;
  for (int i = 0; i < 10 && !back; ++i) {
    ASSERT_TRUE(tap());
    back = waitFor([&] { return active() == other; }, 1000);
  }
  ASSERT_TRUE(back) << "the focus stayed at " << active();
  EXPECT_EQ(test::waitForLine(probe, "paste ", 10000), "paste Текст картки — «тест»");
  EXPECT_EQ(active(), other);
  xcb_get_window_attributes_reply_t* a =
      xcb_get_window_attributes_reply(x, xcb_get_window_attributes(x, card), nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->map_state, XCB_MAP_STATE_VIEWABLE);
  std::free(a);
  test::stopProbe(third);
}

// Without a compositor a window's clear pixels show black: the closed orb, the
// keys panel and the tour card are cut to what they draw, and the desktop
// shows around them.
TEST_F(BarX11, WithoutACompositorTheOrbAndItsCardsShowTheDesktopAroundThem) {
  home.installGlobals();
  ASSERT_TRUE(words(screen->root, "_NET_SUPPORTING_WM_CHECK").size() == 1);
  paintDesktop();
  FlowCfg cfg = loadFlowCfg();
  cfg.tour = true;
  saveFlowCfg(cfg);
  const xcb_window_t bar = startBar();
  ASSERT_NE(bar, 0u);
  const QRect start(-2, qRound((900 - 349) * 0.35), 80, 349);
  ASSERT_TRUE(waitFor([&] { return rootRect(bar) == start; }));
  // The call's mark over the orb is 48 square; with no call it draws nothing.
  const QPoint orb = orbIn("left", 0.35);
  QList<QPoint> aroundOrb;
  for (QPoint corner : {QPoint(-18, -18), QPoint(18, -18), QPoint(-18, 18), QPoint(18, 18)})
    aroundOrb << orb + corner;
  aroundOrb << QPoint(orb.x(), 100) << QPoint(40, 300);
  EXPECT_TRUE(showsDesktopAround(bar, orb, aroundOrb, "bar_orb_no_compositor")) << "around the closed orb";

  // Round corners of 16.
  const auto corners = [&](xcb_window_t w) {
    const QSize size = rootRect(w).size();
    return QList<QPoint>{
        {1, 1}, {size.width() - 2, 1}, {1, size.height() - 2}, {size.width() - 2, size.height() - 2}};
  };
  const auto middle = [&](xcb_window_t w) { return QRect(QPoint(0, 0), rootRect(w).size()).center(); };
  xcb_window_t help = 0;
  ASSERT_TRUE(waitFor([&] { return (help = windowNamed("Nork · клавіші")) != 0; }, 20000)) << "no keys panel";
  EXPECT_TRUE(showsDesktopAround(help, middle(help), corners(help), "keys_panel_no_compositor"))
      << "at the keys panel's corners";
  test::stopProbe(probe);

  // A first start: the tour's card shows beside the bar.
  cfg = loadFlowCfg();
  cfg.tour.reset();
  saveFlowCfg(cfg);
  ASSERT_NE(startBar(), 0u);
  xcb_window_t tour = 0;
  ASSERT_TRUE(waitFor([&] { return (tour = windowNamed("Nork · навчання")) != 0; }, 30000)) << "no tour card";
  EXPECT_TRUE(showsDesktopAround(tour, middle(tour), corners(tour), "tour_card_no_compositor"))
      << "at the tour card's corners";
}

// With a compositor the panels stay whole for smooth edges; once it goes they
// are cut. The test holds the compositor's selection and composites nothing,
// so the clear corners it leaves show black here.
TEST_F(BarX11, WithACompositorThePanelsAreNotCutAndAreOnceItGoes) {
  home.installGlobals();
  paintDesktop();
  const xcb_window_t owner = xcb_generate_id(x);
  xcb_create_window(x, XCB_COPY_FROM_PARENT, owner, screen->root, -1, -1, 1, 1, 0,
                    XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
  xcb_set_selection_owner(x, owner, x11Atom(x, "_NET_WM_CM_S0"), XCB_CURRENT_TIME);
  xcb_flush(x);
  FlowCfg cfg = loadFlowCfg();
  cfg.tour = true;
  saveFlowCfg(cfg);
  ASSERT_NE(startBar(), 0u);
  xcb_window_t help = 0;
  ASSERT_TRUE(waitFor([&] { return (help = windowNamed("Nork · клавіші")) != 0; }, 20000)) << "no keys panel";
  QRect at;
  QImage shot;
  EXPECT_TRUE(waitFor(
      [&] {
        at = rootRect(help);
        shot = screenImage();
        return !at.isEmpty() && (shot.pixel(at.center()) & 0xFFFFFF) != desktop &&
               (shot.pixel(at.topLeft() + QPoint(1, 1)) & 0xFFFFFF) == 0;
      },
      20000))
      << "the keys panel's corner shows #"
      << QString::number(shot.pixel(at.topLeft() + QPoint(1, 1)) & 0xFFFFFF, 16).toStdString();

  // The compositor goes: the shown panel is cut to its face at once, not at
  // its next show, so its corners give the desktop back.
  xcb_destroy_window(x, owner);
  xcb_flush(x);
  EXPECT_TRUE(waitFor(
      [&] {
        shot = screenImage();
        return (shot.pixel(at.topLeft() + QPoint(1, 1)) & 0xFFFFFF) == desktop &&
               (shot.pixel(at.center()) & 0xFFFFFF) != desktop;
      },
      20000))
      << "after the compositor went the keys panel's corner shows #"
      << QString::number(shot.pixel(at.topLeft() + QPoint(1, 1)) & 0xFFFFFF, 16).toStdString();
}

}  // namespace
}  // namespace nork
