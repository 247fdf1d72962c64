// The split page on a real X server, where the screen keeps what was drawn
// and a scroll moves pixels already there: after each wheel step the window
// shows what a render of it on a blank picture draws, with no fade band
// carried along and none left dark where the page fades out.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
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
    ModelFixture::TearDown();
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

  // Asks the probe to `what` ("look" or "render") and waits for it.
  bool ask(const char* what) {
    probe.write(QByteArray(what) + "\n");
    return !waitForLine(probe, "done", 20000).isEmpty();
  }

  // A repaint of the window would not do: it draws over what the screen
  // already holds, and a page that paints its own fill leaves the same dark
  // band where the fade lets the old pixels through.
  bool sameAsFresh(const QString& what) {
    if (!ask("look")) return false;
    const QImage shown = onScreen();
    QFile::remove(rendered);
    if (!ask("render")) return false;
    const QImage fresh = QImage(rendered).convertToFormat(QImage::Format_RGB32);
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
  QTemporaryDir pictures;
  const QString rendered = pictures.filePath("вікно — наново.png");
  QProcess probe;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0, window = 0;
};

TEST_F(SplitX11, AfterEachWheelStepTheScreenShowsWhatAFreshRenderDraws) {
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
  // The tasks are filed under the workspace's folder.
  env.insert("NORK_WORKSPACE", g().workspaceId);
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  dieWithTest(probe);
  probe.start(NORK_SPLIT_PROBE, {t, rendered});
  const QStringList ready = waitForLine(probe, "ready ", 30000).split(' ');
  ASSERT_EQ(ready.size(), 4) << "the page did not show";
  window = ready[1].toUInt();
  const QPoint at(ready[2].toInt(), ready[3].toInt());
  x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(x));
  root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  // The tasks fill the page after it shows; the wheel needs them there.
  int max = 0;
  for (QString range = waitForLine(probe, "range ", 30000); (max = range.section(' ', 1).toInt()) == 0;
       range = waitForLine(probe, "range ", 30000))
    ASSERT_FALSE(range.isEmpty()) << "the page never had room to scroll";
  ASSERT_TRUE(sameAsFresh("start"));

  // Down to the end and two steps back up (or to the top), as a hand turns the wheel.
  int value = 0;
  for (int step = 0, up = 0; up < 2 && !(up > 0 && value == 0); ++step) {
    SCOPED_TRACE(step);
    ASSERT_LT(step, 40) << "the wheel never reached the end of the page";
    const bool down = value < max && up == 0;
    if (!down) ++up;
    wheel(down ? 5 : 4, at);
    const QString scrolled = waitForLine(probe, "scrolled ", 20000);
    ASSERT_FALSE(scrolled.isEmpty()) << "the page did not scroll";
    value = scrolled.section(' ', 1).toInt();
    EXPECT_TRUE(sameAsFresh(QString::number(step)));
  }
}

}  // namespace
}  // namespace nork::test
