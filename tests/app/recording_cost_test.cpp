// What a running meeting recording costs the rest of the program: the real
// program on a private X server and sound server, the recording started from
// the floating bar with real clicks, then ten seconds watched from outside.
// Beside the recording's own chunk writes nothing should touch the file
// system on every tick or frame, and the main thread should sleep.
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <csignal>
#include <cstdio>
#include <functional>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "flow/bar_model.h"
#include "flow/bar_place.h"
#include "flow/flow_cfg.h"
#include "hub_stub.h"
#include "program_run.h"
#include "pulse_daemon.h"
#include "recorder/recording_names.h"
#include "temp_home.h"
#include "ui/bar/bar_view.h"
#include "xvfb.h"

namespace nork {
namespace {

// How long each measure runs, and what it may come to. The recording opens a
// chunk every few minutes and the ten-second check lists the (here empty)
// library once; everything else is waste.
constexpr int windowMs = 10000;
constexpr qint64 fileCallsBound = 400;
constexpr qint64 wakeUpsBound = 400;

qint64 mainThreadSwitches(qint64 pid) {
  QFile status(QString("/proc/%1/task/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  qint64 sum = 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
      sum += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
  return sum;
}

class RecordingCost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("strace").isEmpty()) GTEST_SKIP() << "strace is not installed";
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
    env.insert("NORK_HUB", hub.apiBase());
  }
  void TearDown() override {
    if (x) xcb_disconnect(x);
  }

  std::optional<QRect> barRect() {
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
    std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> at(
        xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, w, root, 0, 0), nullptr), &std::free);
    if (!g || !at) return std::nullopt;
    return QRect(at->dst_x, at->dst_y, g->width, g->height);
  }

  xcb_window_t under(QPoint at) {
    xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, qint16(at.x()), qint16(at.y()), 0);
    std::unique_ptr<xcb_query_pointer_reply_t, decltype(&std::free)> pointer(
        xcb_query_pointer_reply(x, xcb_query_pointer(x, root), nullptr), &std::free);
    return pointer ? pointer->child : XCB_NONE;
  }

  // The bar's window is cut to its face without a compositor: a click waits
  // until the server finds the bar under the pointer.
  bool click(QPoint at) {
    if (!QTest::qWaitFor([&] { return under(at) == barWindow; }, 30000)) return false;
    xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(x);
    return true;
  }

  // Opens the bar at its orb and clicks "Нарада".
  void startRecording() {
    const FlowCfg cfg = loadFlowCfg();
    BarModel m;
    m.edge.set(cfg.edge);
    m.at.set(cfg.at);
    m.open.set(true);
    const BarView view(m);
    const BarView::Layout face = view.arrangement();
    QPoint rec;
    for (qsizetype i = 0; i < face.items.size(); ++i)
      if (face.items[i].id == "rec") rec = face.rects[i].center().toPoint();
    const QRect placed = barFrame(QRectF(0, 0, 1280, 720), view.sizeHint(), cfg.edge, cfg.at).toRect();
    // Clicked once it has stood at its place for a moment.
    std::optional<QRect> bar, last;
    QElapsedTimer still;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          bar = barRect();
          if (bar != placed) return false;
          if (bar != last) {
            last = bar;
            still.start();
          }
          return still.elapsed() >= 700;
        },
        30000))
        << "the bar is not where it belongs";
    ASSERT_TRUE(click(bar->topLeft() + face.orb.center().toPoint())) << "the orb is not there";
    ASSERT_TRUE(click(bar->topLeft() + rec)) << "the bar did not open";
  }

  // The chunk being written, once it has some seconds of sound in it.
  QString chunk() const {
    const QDir tmp(recorderTmpDir());
    const QStringList parts = tmp.entryList({"*.p001.aac"}, QDir::Files);
    return parts.isEmpty() ? QString() : tmp.filePath(parts.first());
  }

  // The file-system calls of every thread of `pid` over the window, by strace,
  // with its table for a failure's message; none when it cannot attach.
  std::optional<std::pair<qint64, QString>> fileCalls(qint64 pid) {
    QTemporaryDir dir;
    const QString out = dir.filePath("calls.txt");
    QProcess strace;
    strace.setProcessChannelMode(QProcess::SeparateChannels);
    strace.start("strace", {"-f", "-c", "-e", "trace=%file", "-o", out, "-p", QString::number(pid)});
    if (!strace.waitForStarted(30000)) return std::nullopt;
    QByteArray said;
    if (!QTest::qWaitFor(
            [&] {
              said += strace.readAllStandardError();
              return said.contains("attached") || strace.state() == QProcess::NotRunning;
            },
            30000) ||
        strace.state() == QProcess::NotRunning)
      return std::nullopt;
    QTest::qWait(windowMs);
    ::kill(pid_t(strace.processId()), SIGINT);
    if (!strace.waitForFinished(30000)) return std::nullopt;
    QFile table(out);
    if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(table.readAll());
    for (const QString& line : text.split('\n')) {
      const QStringList cols = line.simplified().split(' ');
      if (cols.size() >= 5 && cols.last() == "total") return std::pair{cols[3].toLongLong(), text};
    }
    return std::pair{qint64(0), text};
  }

  test::TempHome home;
  test::HubStub hub;
  test::Xvfb xvfb;
  test::PulseDaemon sound;
  QProcessEnvironment env;
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0;
  xcb_window_t barWindow = XCB_NONE;
};

TEST_F(RecordingCost, TenSecondsOfRecordingTouchTheFileSystemLittleAndLetTheMainThreadSleep) {
  test::ProgramRun run(env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  startRecording();
  if (HasFatalFailure()) return;
  // Under way: the chunk grows, and the bar has made way for the live panel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(chunk()).size() > 8000; }, 60000))
      << "no recording is being written";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barRect(); }, 30000)) << "the bar stays on the screen";
  const qint64 pid = run.process.processId();

  const qint64 before = mainThreadSwitches(pid);
  const qint64 grown = QFileInfo(chunk()).size();
  QTest::qWait(windowMs);
  const qint64 wakeUps = mainThreadSwitches(pid) - before;
  EXPECT_GT(QFileInfo(chunk()).size(), grown) << "the recording stopped";
  EXPECT_LE(wakeUps, wakeUpsBound) << "the main thread woke " << wakeUps << " times in 10 s";

  const auto calls = fileCalls(pid);
  if (!calls) GTEST_SKIP() << "strace cannot watch the program here";
  EXPECT_LE(calls->first, fileCallsBound) << calls->second.toStdString();
  std::printf("in %d ms of recording: %lld file-system calls, %lld main-thread wake-ups\n", windowMs,
              calls->first, wakeUps);
  EXPECT_GT(QFileInfo(chunk()).size(), grown);
}

}  // namespace
}  // namespace nork
