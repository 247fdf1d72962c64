// The live panel on a private X server without a window manager: appearing, and
// pressed on its keys, it leaves the keyboard focus with the program that has
// it; a click into its title field takes the focus, keys typed there become the
// meeting's title, and once the focus goes elsewhere the panel leaves it alone
// again.
// And the real program's "--panel-snapshot" picture.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <cstdlib>

#include "child_guard.h"
#include "core/globals.h"
#include "flow/flow_paths.h"
#include "platform/x11/atoms.h"
#include "probe_lines.h"
#include "program_run.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork {
namespace {

class PanelX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    ASSERT_TRUE(xvfb.start("1400x900x24")) << "Xvfb did not start";
    x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    ASSERT_FALSE(xcb_connection_has_error(x));
    screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
  }
  void TearDown() override {
    test::stopProbe(probe);
    if (x) xcb_disconnect(x);
  }

  QString waitForLine(const QString& start) { return nork::test::waitForLine(probe, start, 20000); }

  xcb_window_t focus() {
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr);
    const xcb_window_t w = r ? r->focus : xcb_window_t(XCB_NONE);
    std::free(r);
    return w;
  }

  QList<quint32> words(xcb_window_t w, const char* property) {
    return x11Words(x, w, x11Atom(x, property), XCB_ATOM_ANY, 64);
  }

  void fake(quint8 type, quint8 detail, int rootX = 0, int rootY = 0) {
    xcb_test_fake_input(x, type, detail, XCB_CURRENT_TIME,
                        type == XCB_MOTION_NOTIFY ? screen->root : XCB_NONE, qint16(rootX), qint16(rootY), 0);
    xcb_flush(x);
  }

  QString storedTitle(const QString& key) {
    QFile f(globals().titlesFile);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object().value(key).toString();
  }

  test::TempHome home;
  test::Xvfb xvfb;
  QProcess probe;
  xcb_connection_t* x = nullptr;
  xcb_screen_t* screen = nullptr;
};

TEST_F(PanelX11, AppearsWithoutTheFocusAndTakesTypingAfterAClick) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", xvfb.display());
  env.insert("QT_QPA_PLATFORM", "xcb");
  probe.setProcessEnvironment(env);
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  nork::test::dieWithTest(probe);
  probe.start(NORK_LIVE_PROBE, {});
  ASSERT_FALSE(waitForLine("launched").isEmpty());

  // Another program's window holds the keyboard focus.
  const xcb_window_t other = xcb_generate_id(x);
  xcb_create_window(x, XCB_COPY_FROM_PARENT, other, screen->root, 0, 0, 300, 200, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
  xcb_map_window(x, other);
  xcb_flush(x);
  xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
  xcb_flush(x);
  ASSERT_EQ(focus(), other);

  probe.write("show\n");
  probe.waitForBytesWritten(1000);
  const QString panelLine = waitForLine("panel ");
  ASSERT_FALSE(panelLine.isEmpty());
  const auto panel = xcb_window_t(panelLine.section(' ', 1).toULongLong());
  const QString fieldLine = waitForLine("field ");
  ASSERT_FALSE(fieldLine.isEmpty());
  const int fx = fieldLine.section(' ', 1, 1).toInt();
  const int fy = fieldLine.section(' ', 2, 2).toInt();
  const QString keyLine = waitForLine("key ");
  ASSERT_FALSE(keyLine.isEmpty());
  const int kx = keyLine.section(' ', 1, 1).toInt();
  const int ky = keyLine.section(' ', 2, 2).toInt();
  ASSERT_FALSE(waitForLine("ready").isEmpty());

  const auto input = [&] {
    const QList<quint32> hints = words(panel, "WM_HINTS");  // flags, then input
    return hints.size() >= 2 && (hints[0] & 1) ? hints[1] : 99u;
  };
  EXPECT_EQ(input(), 0u);
  const QList<quint32> timeWindow = words(panel, "_NET_WM_USER_TIME_WINDOW");
  const xcb_window_t timed = timeWindow.isEmpty() ? panel : xcb_window_t(timeWindow.first());
  EXPECT_EQ(words(timed, "_NET_WM_USER_TIME"), QList<quint32>{0}) << "shown without activation";
  QThread::msleep(300);
  EXPECT_EQ(focus(), other) << "showing the panel leaves the focus where it was";

  const auto click = [&](int px, int py) {
    fake(XCB_MOTION_NOTIFY, 0, px, py);
    fake(XCB_BUTTON_PRESS, 1);
    fake(XCB_BUTTON_RELEASE, 1);
  };
  // A mark key pressed during the meeting leaves the focus too.
  click(kx, ky);
  QThread::msleep(500);
  EXPECT_EQ(focus(), other) << "a key of the panel does not take the focus";
  QFile marks(globals().marksDir + "/2026-03-07 10-15 — Запис Nork 101500.json");
  ASSERT_TRUE(marks.open(QIODevice::ReadOnly)) << "the key was pressed";
  EXPECT_TRUE(marks.readAll().contains("\"task\""));

  // A click into the title field gives the panel the keys.
  click(fx, fy);
  QDeadlineTimer deadline(5000);
  while (focus() == other && !deadline.hasExpired()) QThread::msleep(20);
  EXPECT_EQ(focus(), panel);
  EXPECT_EQ(input(), 1u);

  // a, b and c of a PC keyboard.
  for (const quint8 key : {quint8(38), quint8(56), quint8(54)}) {
    fake(XCB_KEY_PRESS, key);
    fake(XCB_KEY_RELEASE, key);
  }
  const QString key = QStringLiteral("2026-03-07 10-15 — Запис Nork 101500.txt");
  deadline.setRemainingTime(5000);
  while (storedTitle(key) != "abc" && !deadline.hasExpired()) QThread::msleep(50);
  EXPECT_EQ(storedTitle(key), "abc");

  // The focus back in the other program, the panel leaves it alone again.
  xcb_set_input_focus(x, XCB_INPUT_FOCUS_POINTER_ROOT, other, XCB_CURRENT_TIME);
  xcb_flush(x);
  deadline.setRemainingTime(5000);
  while (input() != 0u && !deadline.hasExpired()) QThread::msleep(50);
  EXPECT_EQ(input(), 0u);
  xcb_destroy_window(x, other);
  xcb_flush(x);
}

// The amber of the paused panel's resume key fills a large patch; unpaused,
// only the section's pill is amber.
int amberPixels(const QImage& image) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int xx = 0; xx < image.width(); ++xx)
      if (image.pixelColor(xx, y).rgb() == QColor(0xd9, 0x77, 0x06).rgb()) ++n;
  return n;
}

TEST(PanelSnapshot, TheRealProgramDrawsThePanelAndEnds) {
  test::TempHome home;
  home.installGlobals();
  struct Case {
    QStringList args;
    QSize size;
    bool paused;
  };
  const QString out = home.file("панель.png");
  const Case cases[] = {
      {{"--panel-snapshot", out, "dock"}, QSize(380, 900), false},
      {{"--panel-snapshot", out, "compact", "600", "так"}, QSize(380, 600), true},
      {{"--panel-snapshot", out, "free", "висота"}, QSize(380, 900), false},
  };
  for (const Case& c : cases) {
    QFile::remove(out);
    test::ProgramRun run({}, false, c.args);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0);
    QImage picture;
    ASSERT_TRUE(picture.load(out)) << c.args.join(' ').toStdString();
    EXPECT_EQ(picture.size() / picture.devicePixelRatio(), c.size);
    EXPECT_EQ(amberPixels(picture) > 4000, c.paused) << amberPixels(picture);
    if (const QByteArray keep = qgetenv("NORK_TEST_KEEP_SNAPSHOT"); !keep.isEmpty())
      picture.save(QString(keep) + "-" + c.args.at(2) + ".png");
  }
  // Its screen keys are the bar controller's, made for the picture and never
  // started: the bar's settings stay unwritten.
  EXPECT_FALSE(QFile::exists(flowCfgFile()));
  // Without a mode the switch cannot go on.
  test::ProgramRun bare({}, false, {"--panel-snapshot", out});
  ASSERT_TRUE(bare.started());
  ASSERT_TRUE(bare.waitForEnd());
  EXPECT_NE(bare.process.exitCode(), 0);
}

}  // namespace
}  // namespace nork
