/*
 * Runs the program's floating bar on a private Xvfb display and drives it the way a user's pointer
 * would. Setup starts the display and the sound server, opens an XCB connection of the test's own
 * and prepares the environment a test hands to the program. The bar is then polled until it rests
 * at an accepted place, which also records its window id and rectangle. Clicks depend on both, so
 * settling has to come before clicking.
 */
#include "bar_desk.h"

#include <xcb/xtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <memory>

#include "flow/flow_cfg.h"

namespace nork::test {

void BarDesk::SetUp() {
  home.installGlobals();
  ASSERT_TRUE(xvfb.start(QString("%1x%2x24").arg(width).arg(height))) << "Xvfb did not start";
  ASSERT_TRUE(sound.start()) << sound.failure().toStdString();
  x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(x));
  root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  // The guided tour would open over the bar: it was seen already.
  FlowCfg cfg = loadFlowCfg();
  cfg.tour = true;
  saveFlowCfg(cfg);
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
}

// GoogleTest calls this even when an assertion in SetUp failed, so `x` is still null if a server
// did not start.
void BarDesk::TearDown() {
  if (x) xcb_disconnect(x);
}

std::optional<QRect> BarDesk::barRect() {
  QProcess search;
  QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
  e.insert("DISPLAY", xvfb.display());
  search.setProcessEnvironment(e);
  search.start("xdotool", {"search", "--onlyvisible", "--name", "^Nork · панель$"});
  if (!search.waitForFinished(10000)) return std::nullopt;
  const QStringList ids = QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  if (ids.isEmpty()) return std::nullopt;
  const auto w = xcb_window_t(ids.first().toULong());
  barWindow = w;
  std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
      xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr), &std::free);
  // Geometry gives a position relative to the parent window, which may be a window manager's
  // frame; translating the window's own 0,0 to the root gives screen coordinates.
  std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
      xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, w, root, 0, 0), nullptr), &std::free);
  if (!g || !at) return std::nullopt;
  return QRect(at->dst_x, at->dst_y, g->width, g->height);
}

bool BarDesk::settled(const std::function<bool(const QRect&)>& wanted) {
  std::optional<QRect> last;
  QElapsedTimer still;
  return QTest::qWaitFor(
      [&] {
        bar = barRect();
        // Only a change is recorded: polls that see A, A, B, A leave A, B, A.
        if (bar && (seen.isEmpty() || seen.last() != *bar)) seen << *bar;
        if (!bar || !wanted(*bar)) return false;
        // An accepted rectangle that differs from the last one restarts the 700 ms wait.
        if (bar != last) {
          last = bar;
          still.start();
        }
        return still.elapsed() >= 700;
      },
      30000);
}

std::string BarDesk::trail() const {
  QStringList out;
  for (const QRect& r : seen)
    out << QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
  return out.join(" → ").toStdString();
}

xcb_window_t BarDesk::under(QPoint at) {
  // The motion needs no flush of its own, since waiting for the pointer query's reply sends both,
  // in order.
  xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(at.x()), qint16(at.y()), 0);
  std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
      xcb_query_pointer_reply(x, xcb_query_pointer(x, root), nullptr), &std::free);
  // The child is the root's direct child under the pointer, or XCB_NONE over bare root.
  return pointer ? pointer->child : XCB_NONE;
}

bool BarDesk::click(QPoint at) {
  if (!QTest::qWaitFor([&] { return under(at) == barWindow; }, 30000)) return false;
  xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
  // No reply is awaited here, so without the flush the press and release could stay in the
  // client's buffer.
  xcb_flush(x);
  return true;
}

// A failed ASSERT returns from this method only; a test that must stop there has to check for the
// fatal failure itself.
void BarDesk::clickMainTile(const QString& id) {
  const BarFace main = barFace("main", true);
  const QRect place = placed(main);
  ASSERT_TRUE(settled([&](const QRect& r) { return r == place; }))
      << "the bar is not where it belongs: " << trail();
  // The window has the open bar's size from the start and the orb keeps its
  // place as the bar opens.
  ASSERT_TRUE(click(bar->topLeft() + main.orb())) << "the orb is not there";
  ASSERT_TRUE(click(bar->topLeft() + main.tile(id))) << "the bar did not open";
}

}  // namespace nork::test
