// A screen video that runs when the program is told to end: the real program
// on a private X server, the video started from the floating bar with real
// clicks, then SIGTERM. The program ends within two seconds, the video is
// finished and filed into the meeting, and it plays.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <functional>

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "core/globals.h"
#include "flow/bar_model.h"
#include "flow/bar_place.h"
#include "flow/flow_cfg.h"
#include "flow/screen_files.h"
#include "probe_lines.h"
#include "program_run.h"
#include "pulse_daemon.h"
#include "temp_home.h"
#include "ui/bar/bar_view.h"
#include "xvfb.h"

namespace nork {
namespace {

class VideoAtQuit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("ffprobe").isEmpty()) GTEST_SKIP() << "ffprobe is not installed";
    home.installGlobals();
    ASSERT_TRUE(xvfb.start("1280x720x24")) << "Xvfb did not start";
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
  void TearDown() override {
    if (x) xcb_disconnect(x);
  }

  // The bar's window and where it is now; none before it shows.
  std::optional<QRect> barRect() {
    QProcess search;
    search.setProcessEnvironment([&] {
      QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
      e.insert("DISPLAY", xvfb.display());
      return e;
    }());
    search.start("xdotool", {"search", "--onlyvisible", "--name", "^Nork · панель$"});
    if (!search.waitForFinished(10000)) return std::nullopt;
    const QStringList ids = QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    if (ids.isEmpty()) return std::nullopt;
    const auto w = xcb_window_t(ids.first().toULong());
    barWindow = w;
    std::unique_ptr<xcb_get_geometry_reply_t, decltype(&std::free)> g(
        xcb_get_geometry_reply(x, xcb_get_geometry(x, w), nullptr), &std::free);
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, w, root, 0, 0), nullptr), &std::free);
    if (!g || !at) return std::nullopt;
    return QRect(at->dst_x, at->dst_y, g->width, g->height);
  }

  // The top window the server finds under the pointer once it is at `at`.
  xcb_window_t under(QPoint at) {
    xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(at.x()), qint16(at.y()), 0);
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_query_pointer_reply(x, xcb_query_pointer(x, root), nullptr), &std::free);
    return pointer ? pointer->child : XCB_NONE;
  }

  // Without a compositor the bar's window is cut to its face, and the cut
  // follows a new face only after the program has drawn it: a click sent
  // before that falls through to whatever is behind. So each click waits
  // until the server finds the bar under the pointer.
  bool click(QPoint at) {
    if (!QTest::qWaitFor([&] { return under(at) == barWindow; }, 30000)) return false;
    xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x);
    return true;
  }

  // The bar as the program draws it, in one of its faces.
  struct Face {
    QSize size;
    BarView::Layout layout;
  };
  static Face face(const QString& mode, bool open) {
    const FlowCfg cfg = loadFlowCfg();
    BarModel m;
    m.edge.set(cfg.edge);
    m.at.set(cfg.at);
    m.mode.set(mode);
    m.open.set(open);
    const BarView view(m);
    return {view.sizeHint(), view.arrangement()};
  }
  static QPoint tile(const Face& f, const QString& id) {
    for (qsizetype i = 0; i < f.layout.items.size(); ++i)
      if (f.layout.items[i].id == id) return f.layout.rects[i].center().toPoint();
    return {};
  }

  test::TempHome home;
  test::Xvfb xvfb;
  test::PulseDaemon sound;
  QProcessEnvironment env;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0;
  xcb_window_t barWindow = XCB_NONE;
};

TEST_F(VideoAtQuit, SigtermFinishesAndFilesARunningVideo) {
  test::ProgramRun run(env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();

  // The orb opens the bar; "Екран" offers the choice; "Екран" of the choice
  // records the whole screen and starts the meeting's recording with it.
  std::optional<QRect> bar;
  QList<QRect> seen;  // each frame the bar stood in, for a failure's message
  const auto trail = [&] {
    QStringList out;
    for (const QRect& r : seen)
      out << QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return out.join(" → ").toStdString();
  };
  const Face main = face("main", true);
  // The bar is placed once it is shown, and may still move there: it is
  // clicked once it has stood still for a moment.
  const auto settled = [&](const std::function<bool(const QRect&)>& wanted) {
    std::optional<QRect> last;
    QElapsedTimer still;
    return QTest::qWaitFor(
        [&] {
          bar = barRect();
          if (bar && (seen.isEmpty() || seen.last() != *bar)) seen << *bar;
          if (!bar || !wanted(*bar)) return false;
          if (bar != last) {
            last = bar;
            still.start();
          }
          return still.elapsed() >= 700;
        },
        30000);
  };
  // Where the program places it: a window manager may first map it elsewhere.
  const FlowCfg cfg = loadFlowCfg();
  const QRect placed = barFrame(QRectF(0, 0, 1280, 720), main.size, cfg.edge, cfg.at).toRect();
  ASSERT_TRUE(settled([&](const QRect& r) { return r == placed; }))
      << "the bar is not where it belongs: " << trail();
  // The window has the open bar's size from the start and the orb keeps its
  // place as the bar opens.
  ASSERT_TRUE(click(bar->topLeft() + main.layout.orb.center().toPoint())) << "the orb is not there";
  ASSERT_TRUE(click(bar->topLeft() + tile(main, "screen"))) << "the bar did not open";
  // The choice is shorter: the bar is placed again at its size.
  const Face pick = face("pick", false);
  const QRect picking = barFrame(QRectF(0, 0, 1280, 720), pick.size, cfg.edge, cfg.at).toRect();
  ASSERT_TRUE(settled([&](const QRect& r) { return r == picking; }))
      << "the bar did not offer the choice: " << trail();
  ASSERT_TRUE(click(bar->topLeft() + tile(pick, "pk_screen"))) << "the choice is not there";

  // The video is written in fragments: some are on disk before the end.
  const auto running = [&]() -> QString {
    const QStringList videos = QDir(screenVideoDir()).entryList({".*.mp4"}, QDir::Files | QDir::Hidden);
    return videos.isEmpty() ? QString() : screenVideoDir() + "/" + videos.first();
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(running()).size() > 20000; }, 60000))
      << "no video is being written";

  QElapsedTimer quitting;
  quitting.start();
  run.process.terminate();
  ASSERT_TRUE(run.waitForEnd());
  // Finishing the video has a bound: the quit never waits on the encoder for long.
  EXPECT_LT(quitting.elapsed(), 2000);
  EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.process.exitCode(), 0);

  QStringList filed;
  for (QDirIterator it(globals().attachDir, {"Запис екрана*.mp4"}, QDir::Files, QDirIterator::Subdirectories);
       it.hasNext();)
    filed << it.next();
  ASSERT_EQ(filed.size(), 1) << "nothing filed; left: " << running().toStdString();
  EXPECT_TRUE(running().isEmpty());

  QProcess probe;
  probe.start("ffprobe",
              {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=codec_name:format=duration",
               "-of", "default=noprint_wrappers=1", filed.first()});
  ASSERT_TRUE(probe.waitForFinished(30000));
  const QString errors = QString::fromUtf8(probe.readAllStandardError());
  const QString out = QString::fromUtf8(probe.readAllStandardOutput());
  EXPECT_EQ(probe.exitCode(), 0) << errors.toStdString();
  EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
  EXPECT_TRUE(out.contains("codec_name=h264")) << out.toStdString();
  const double seconds = out.section("duration=", 1).section('\n', 0, 0).toDouble();
  EXPECT_GT(seconds, 0.5) << out.toStdString();
}

}  // namespace
}  // namespace nork
