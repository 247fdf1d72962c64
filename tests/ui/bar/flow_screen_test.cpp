// Videos with the camera, started and stopped by the bar controller with the
// test's clock: the bubble shows before the capture and goes at its end or at
// a failed start, and without a camera a window video with the camera is a
// plain video of the window that keeps its name.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "core/globals.h"
#include "flow/screen_files.h"
#include "flow/screen_rec.h"
#include "library/attachments.h"
#include "manual_after.h"
#include "platform/camera_feed.h"
#include "platform/screen_windows.h"
#include "quiet_needs.h"
#include "recorder/recorder.h"
#include "recorder/recorder_doubles.h"
#include "temp_home.h"
#include "ui/bar/cam_bubble.h"
#include "ui/bar/flow.h"
#include "xvfb.h"

namespace nork {
namespace {

// Hands over its one picture from inside start(), before that call returns, so the tests need
// neither a real camera nor a wait for a first frame.
class GreyCamera final : public CameraFeed {
 public:
  void start(QObject*, std::function<void(const QImage&)> picture) override {
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::gray);
    picture(image);
  }
};

// Counts by object name among the visible top-level widgets, so a bubble that is hidden but not
// yet deleted counts as gone.
int bubbles() {
  int n = 0;
  for (const QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "camBubble" && w->isVisible()) ++n;
  return n;
}

// Reads the size from ffprobe's JSON. A probe that cannot start or runs over 30 s gives an invalid
// QSize (-1, -1); output without a video stream gives 0 by 0, as missing JSON values turn into 0.
// Neither can equal a real size.
QSize videoSize(const QString& file) {
  QProcess ffprobe;
  ffprobe.start("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "stream=width,height",
                            "-of", "json", file});
  if (!ffprobe.waitForFinished(30000)) return {};
  const QJsonObject s = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())
                            .object()["streams"]
                            .toArray()
                            .first()
                            .toObject();
  return QSize(s["width"].toInt(), s["height"].toInt());
}

// Two separate times drive these tests: `clock` is the recorder's time and moves only through
// advance(), while `after` runs the controller's delayed steps up to the second given to
// runUntil(). Moving one leaves the other where it is.
class FlowScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    RecorderSeams s;
    s.now = clock.fn();
    s.newWriter = [this](const QString& path) -> std::unique_ptr<ChunkWriter> {
      return std::make_unique<test::FakeWriter>(path, writers);
    };
    s.newSystemAudio = [this] { return std::make_unique<test::FakeSystemAudio>(audio); };
    // Answers within the call, which lets recordingAt() expect a started recording right after
    // begin().
    s.askMic = [](std::function<void(bool)> answer) { answer(true); };
    // A fixed 50 GB, so the result does not depend on the disk of the machine running the tests.
    s.freeBytes = [](const QString&) { return std::optional<qint64>(qint64(50'000'000'000)); };
    s.play = [](const QString&) {};
    s.badge = [](const QString&) {};
    s.keepAwake = [](const QString&) { return std::make_shared<int>(0); };
    s.watchWake = [](std::function<void()>) { return std::make_shared<int>(0); };
    recorder = std::make_unique<Recorder>(s);
    flow = std::make_unique<Flow>(after.after(), recorder.get(), test::quietFlowNeeds());
  }

  // A meeting recording that stands paused at `seconds`, so the video's
  // second does not depend on how fast the test runs.
  void recordingAt(double seconds) {
    // The paused second ends up in the video's file name: 5 gives "0-05", and 3725 = 3600 + 2 * 60
    // + 5 gives "1-02-05". The ASSERT leaves only this helper, so the calling test would still go
    // on after it fails.
    recorder->begin();
    ASSERT_TRUE(recorder->started());
    clock.advance(seconds);
    recorder->pause();
  }

  // A plain window of another program on the private X server.
  quint32 otherWindow(QRect area) {
    // The connection stays open in the fixture because the X server destroys a client's windows
    // when its connection closes; closing it here would take the window away before the video.
    x = xcb_connect(xvfb.display().toLatin1().constData(), nullptr);
    EXPECT_FALSE(xcb_connection_has_error(x));
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t w = xcb_generate_id(x);
    xcb_create_window(x, XCB_COPY_FROM_PARENT, w, screen->root, int16_t(area.x()), int16_t(area.y()),
                      uint16_t(area.width()), uint16_t(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    xcb_map_window(x, w);
    // Requests wait in xcb's buffer until flushed; without this the server might never see the
    // window, and the wait below would run out.
    xcb_flush(x);
    EXPECT_TRUE(QTest::qWaitFor([&] { return screenWindowArea(xvfb.display(), w).has_value(); }, 10000));
    return w;
  }

  void TearDown() override {
    // The controller goes first, while the window and the X server it may be capturing still
    // exist. Left to the members' own order, it would outlive `xvfb`, which is declared after it.
    flow.reset();
    if (x) xcb_disconnect(x);
  }

  QString attachFolder() const { return screenAttachFolder(recorder->stem); }

  test::TempHome home;
  test::FakeClock clock;
  std::shared_ptr<test::WriterLog> writers = std::make_shared<test::WriterLog>();
  std::shared_ptr<test::AudioLog> audio = std::make_shared<test::AudioLog>();
  test::ManualAfter after;
  std::unique_ptr<Recorder> recorder;
  std::unique_ptr<Flow> flow;
  test::Xvfb xvfb;
  // Null unless the test called otherWindow().
  xcb_connection_t* x = nullptr;
};

TEST_F(FlowScreenTest, WithoutACameraAWindowVideoWithTheCameraIsAPlainVideoOfTheWindow) {
  ASSERT_TRUE(xvfb.start("1024x768x24")) << "Xvfb did not start";
  // Odd sides on purpose: 401 by 301 must come out as 400 by 300 in the finished file.
  const quint32 window = otherWindow(QRect(100, 80, 401, 301));
  flow->screen().display = xvfb.display();
  flow->camBubble().openCamera = [] { return std::unique_ptr<CameraFeed>(); };
  recordingAt(5.0);

  // The colon and the slash of the title are dropped from the label, and so from the file name:
  // "Нарада: план/2027" becomes "Нарада план2027".
  flow->startScreen(window, true, "Нарада: план/2027");
  after.runUntil(1.1);
  ScreenRec& scr = flow->screen();
  ASSERT_TRUE(scr.on()) << flow->bar().tip().toStdString();
  EXPECT_EQ(bubbles(), 0);
  EXPECT_EQ(scr.CAMID(), std::nullopt);
  EXPECT_EQ(scr.label, "Запис вікна — Нарада план2027 з камерою");
  EXPECT_EQ(flow->bar().tip(), "Пишу вікно — зупинити: кнопка-монітор");
  // Frames arrive in real time, not by the test's clock, so this waits instead of calling
  // runUntil().
  ASSERT_TRUE(QTest::qWaitFor([&] { return scr.frames() >= 3; }, 30000));

  flow->stopScreen();
  const QString name = "Запис вікна — Нарада план2027 з камерою 0-05.mp4";
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(attachFolder() + "/" + name); }, 30000));
  EXPECT_EQ(flow->bar().tip(), "Відео готове — у зустрічі в Nork");
  // The window's area, made even.
  EXPECT_EQ(videoSize(attachFolder() + "/" + name), QSize(400, 300));
  // The meeting recording was running before: it runs on.
  EXPECT_TRUE(recorder->started());
}

TEST_F(FlowScreenTest, TheBubbleShowsBeforeTheCaptureIsInItAndGoesWithIt) {
  ASSERT_TRUE(xvfb.start("1024x768x24")) << "Xvfb did not start";
  flow->screen().display = xvfb.display();
  flow->camBubble().openCamera = [] { return std::make_unique<GreyCamera>(); };
  recordingAt(3725);

  flow->startScreen(std::nullopt, true, "");
  // At 0.4 s the start is halfway: the bubble is up and the capture is not yet on. By 1.1 s the
  // capture has begun.
  after.runUntil(0.4);
  EXPECT_EQ(bubbles(), 1);
  EXPECT_FALSE(flow->screen().on());
  after.runUntil(1.1);
  ASSERT_TRUE(flow->screen().on()) << flow->bar().tip().toStdString();
  ASSERT_TRUE(flow->camBubble().windowID());
  EXPECT_EQ(flow->screen().CAMID(), flow->camBubble().windowID());
  EXPECT_EQ(flow->bar().tip(), "Пишу екран — зупинити: та сама кнопка");

  flow->stopScreen();
  QCoreApplication::processEvents();
  EXPECT_EQ(bubbles(), 0);
  EXPECT_EQ(flow->screen().CAMID(), std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return QFile::exists(attachFolder() + "/Запис екрана з камерою 1-02-05.mp4"); }, 30000));
}

TEST_F(FlowScreenTest, AFailedStartTakesTheBubbleAwayAndKeepsTheMeetingRecording) {
  flow->screen().display = ":9876";  // no such X server
  flow->camBubble().openCamera = [] { return std::make_unique<GreyCamera>(); };

  // No recordingAt() before this, so the controller has to begin the meeting recording itself, and
  // scrOwnsRec() tells that case apart.
  flow->startScreen(std::nullopt, true, "");
  // The meeting recording is started for the video.
  EXPECT_TRUE(QTest::qWaitFor([&] { return recorder->started().has_value(); }, 5000));
  EXPECT_TRUE(flow->scrOwnsRec());
  after.runUntil(0.4);
  EXPECT_EQ(bubbles(), 1);
  after.runUntil(1.1);
  QCoreApplication::processEvents();
  EXPECT_FALSE(flow->screen().on());
  EXPECT_EQ(bubbles(), 0);
  EXPECT_EQ(flow->bar().tip(), "Запис екрана: Немає доступу до екрана X11");
  // The label is set even though no capture began.
  EXPECT_EQ(flow->screen().label, "Запис екрана з камерою");
  EXPECT_TRUE(recorder->started());
  // The failed video neither stops the recording begun for it nor gives up its ownership.
  EXPECT_TRUE(flow->scrOwnsRec());
}

}  // namespace
}  // namespace nork
