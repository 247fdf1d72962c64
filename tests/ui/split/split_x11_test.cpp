// The split page on a real X server, where the screen keeps what was drawn
// and a scroll moves pixels already there: after each wheel step the window
// shows what a fresh paint of it draws, with no fade band carried along.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

#include "child_guard.h"
#include "model_fixture.h"
#include "probe_lines.h"
#include "result_checks.h"
#include "xvfb.h"

namespace nork::test {
namespace {

class SplitX11 : public ModelFixture {
 protected:
  void TearDown() override {
    stopProbe(probe);
    if (x) xcb_disconnect(x);
  }

  // The window's pixels as the X server has them.
  QImage onScreen() {
    QImage out;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(x, xcb_get_geometry(x, window), nullptr);
    if (!g) return out;
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        x, xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, g->width, g->height, ~0u), nullptr);
    if (image && image->depth == 24 && xcb_get_image_data_length(image) == g->width * g->height * 4)
      out = QImage(xcb_get_image_data(image), g->width, g->height, QImage::Format_RGB32).copy();
    std::free(image);
    std::free(g);
    return out;
  }

  // Asks the probe to `what` ("look" or "paint") and waits for it.
  bool ask(const char* what) {
    probe.write(QByteArray(what) + "\n");
    return !waitForLine(probe, "done", 20000).isEmpty();
  }

  bool sameAsFresh(const QString& what) {
    if (!ask("look")) return false;
    const QImage shown = onScreen();
    if (!ask("paint")) return false;
    const QImage fresh = onScreen();
    const bool equal = !shown.isNull() && shown == fresh;
    if (const QString dir = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !equal && !dir.isEmpty()) {
      shown.save(dir + "/split_x11_shown_" + what + ".png");
      fresh.save(dir + "/split_x11_fresh_" + what + ".png");
    }
    return equal;
  }

  void wheel(quint8 button, QPoint at) {
    xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(at.x()), qint16(at.y()), 0);
    xcb_test_fake_input(x, XCB_BUTTON_PRESS, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x, XCB_BUTTON_RELEASE, button, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x);
  }

  Xvfb xvfb;
  QProcess probe;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0, window = 0;
};

// Switched off: the wheel sent through XTest does not scroll the probe's page
// yet ("the page did not scroll" at the first step), so the comparison is
// never reached.
TEST_F(SplitX11, DISABLED_AfterEachWheelStepTheScreenShowsWhatAFreshPaintDraws) {
  ASSERT_TRUE(xvfb.start("1280x900x24")) << "Xvfb did not start";
  const QString t = transcriber.transcript("2025-03-07 10-00 — Бюджет відділу", "[00:01] Олена: бюджет\n");
  QList<MeetItem> many;
  for (int i = 1; i <= 16; ++i) {
    MeetItem item("task", true, QString("Задача %1 — звіт для «Бюджету відділу»").arg(i), "докладно",
                  i % 2 ? "" : "(?)", "20.03.2031", "auto");
    item.id = QString::number(i);
    many << item;
  }
  ASSERT_OK(m->saveItems(t, many));

  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  dieWithTest(probe);
  probe.start(NORK_SPLIT_PROBE, {t});
  const QStringList ready = waitForLine(probe, "ready ", 30000).split(' ');
  ASSERT_EQ(ready.size(), 4) << "the page did not show";
  window = ready[1].toUInt();
  const QPoint at(ready[2].toInt(), ready[3].toInt());
  x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(x));
  root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  ASSERT_TRUE(sameAsFresh("start"));

  // Four steps down and two back up, as a hand turns the wheel.
  for (int step = 0; step < 6; ++step) {
    SCOPED_TRACE(step);
    wheel(step < 4 ? 5 : 4, at);
    ASSERT_FALSE(waitForLine(probe, "scrolled ", 20000).isEmpty()) << "the page did not scroll";
    EXPECT_TRUE(sameAsFresh(QString::number(step)));
  }
}

}  // namespace
}  // namespace nork::test
