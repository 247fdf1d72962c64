// Videos of a private X server: the file the player opens has an H.264 picture
// of even size, an AAC sound track and the length that was recorded; with a
// sound server, what the computer plays is in the track.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <vector>

#include "audio_fixtures.h"
#include "platform/screen_video.h"
#include "pulse_daemon.h"
#include "xvfb.h"

namespace nork {
namespace {

struct Probe {
  QJsonObject video;
  QJsonObject sound;
  double seconds = 0;
};

Probe probe(const QString& file) {
  QProcess ffprobe;
  ffprobe.start("ffprobe", {"-v", "error", "-show_entries",
                            "stream=codec_type,codec_name,width,height,has_b_frames:format=duration", "-of",
                            "json", file});
  EXPECT_TRUE(ffprobe.waitForFinished(30000));
  const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
  Probe p;
  for (const QJsonValue& s : root["streams"].toArray()) {
    const QJsonObject stream = s.toObject();
    (stream["codec_type"].toString() == "video" ? p.video : p.sound) = stream;
  }
  p.seconds = root["format"].toObject()["duration"].toString().toDouble();
  return p;
}

// Records until the clock of the capture passed `seconds`; gives the seconds
// of 30 fps ticks the capture went through in all, which on a busy machine
// run on a little past the wait.
double record(ScreenVideo& video, double seconds) {
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const ScreenVideoStats s = video.stats();
        return s.frames + s.dropped >= qint64(seconds * ScreenVideo::fps);
      },
      30000));
  video.stop();
  const ScreenVideoStats s = video.stats();
  return double(s.frames + s.dropped) / ScreenVideo::fps;
}

class ScreenVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // Odd sides on purpose: the file must still have even ones.
    ASSERT_TRUE(xvfb.start("1001x601x24")) << "Xvfb did not start";
  }
  QTemporaryDir dir;
  test::Xvfb xvfb;
};

TEST_F(ScreenVideoTest, TwoSecondsOfTheScreenMakeAnEvenH264PictureWithSound) {
  const QString file = dir.filePath("Запис екрана — нарада 12-34.mp4");
  ScreenVideo video;
  QString error;
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(video.start(xvfb.display(), {}, file, &error)) << error.toStdString();
  EXPECT_EQ(video.size(), QSize(1000, 600));
  const double ticked = record(video, 2.0);
  const double ran = double(clock.elapsed()) / 1000;
  EXPECT_EQ(video.failure(), QString());

  const Probe p = probe(file);
  EXPECT_EQ(p.video["codec_name"].toString(), "h264");
  EXPECT_EQ(p.video["width"].toInt(), 1000);
  EXPECT_EQ(p.video["height"].toInt(), 600);
  // Pictures go out in the order they were taken: none is held back for
  // reordering, where a killed program would lose it.
  EXPECT_EQ(p.video["has_b_frames"].toInt(-1), 0);
  EXPECT_EQ(p.sound["codec_name"].toString(), "aac");
  // As long as the capture ran: at least its ticks, at most the time from
  // its start to the end of its stop (which a busy machine draws out).
  EXPECT_GE(ticked, 2.0);
  EXPECT_GE(p.seconds, ticked - 0.3);
  EXPECT_LE(p.seconds, ran + 0.3);
}

TEST_F(ScreenVideoTest, AWindowAreaIsCutOutAndMadeEven) {
  const QString file = dir.filePath("вікно.mp4");
  ScreenVideo video;
  ASSERT_TRUE(video.start(xvfb.display(), QRect(101, 51, 333, 221), file, nullptr));
  record(video, 0.5);
  const Probe p = probe(file);
  EXPECT_EQ(p.video["width"].toInt(), 332);
  EXPECT_EQ(p.video["height"].toInt(), 220);
}

TEST_F(ScreenVideoTest, WhatTheComputerPlaysIsInTheSoundTrack) {
  if (!test::PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  test::PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
  const QString wav = dir.filePath("тон.wav");
  test::writeAudio(wav, ffmpeg::AudioFormat::Wav16, test::tone(48000, 2, 20.0, 440, 0.5));
  pulse.play("spk", wav);

  const QString file = dir.filePath("звук.mp4");
  ScreenVideo video;
  ASSERT_TRUE(video.start(xvfb.display(), {}, file, nullptr));
  record(video, 2.0);
  const auto decoded = test::decodeAudio(file);
  ASSERT_TRUE(decoded);
  EXPECT_GT(decoded->pcm.rms(1.0, 1.8), 0.05);
}

// The sound track runs on to the end of the last 30 fps tick the capture
// went through, not only to the last picture it kept: the sound of a video is
// as long as its picture, to the last whole piece of sound.
TEST_F(ScreenVideoTest, TheSoundRunsToTheLastTick) {
  const QString file = dir.filePath("Запис екрана — звук до кінця.mp4");
  ScreenVideo video;
  ASSERT_TRUE(video.start(xvfb.display(), {}, file, nullptr));
  const double ticked = record(video, 1.0);
  EXPECT_EQ(video.failure(), QString());
  const auto decoded = test::decodeAudio(file);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->pcm.rate, 48000);
  // AAC codes sound in pieces of 1024 samples: the track ends within one
  // piece of the last tick, the last piece filled out with silence.
  const qint64 end = qRound64(ticked * 48000);
  EXPECT_LE(decoded->pcm.frames(), end + 1024);
  EXPECT_GT(decoded->pcm.frames(), end - 1024)
      << "the sound ends " << (end - decoded->pcm.frames()) * 1000 / 48000 << " ms before the last tick at "
      << ticked << " s";
}

// A program killed in the middle of a video leaves the file as it is on disk
// at that moment: a copy taken then plays, up to the last whole fragment.
TEST_F(ScreenVideoTest, TheFileAsAKillLeavesItPlays) {
  const QString file = dir.filePath("Запис екрана — обірваний.mp4");
  ScreenVideo video;
  ASSERT_TRUE(video.start(xvfb.display(), {}, file, nullptr));
  const QString copy = dir.filePath("знімок файлу.mp4");
  double seconds = 0;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QFile::remove(copy);
        if (!QFile::copy(file, copy)) return false;
        seconds = probe(copy).seconds;
        return seconds >= 1.0;
      },
      60000))
      << "the file as it was written did not play; " << seconds << " s";
  video.stop();
}

namespace {

struct Painted {
  xcb_connection_t* x = nullptr;
  xcb_window_t root = 0;

  explicit Painted(const QString& display) {
    x = xcb_connect(display.toLatin1().constData(), nullptr);
    root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  }
  ~Painted() { xcb_disconnect(x); }
  // A plain window of one colour, shown.
  xcb_window_t window(QRect r, quint32 colour) {
    const xcb_window_t w = xcb_generate_id(x);
    const quint32 values[] = {colour, 1};
    xcb_create_window(x, XCB_COPY_FROM_PARENT, w, root, int16_t(r.x()), int16_t(r.y()), uint16_t(r.width()),
                      uint16_t(r.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(x, w);
    sync();
    return w;
  }
  void move(xcb_window_t w, QPoint to) {
    const quint32 values[] = {quint32(to.x()), quint32(to.y())};
    xcb_configure_window(x, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    sync();
  }
  void sync() { std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr)); }
};

// Every picture of the file as RGB rows.
QList<QByteArray> pictures(const QString& file, QSize size) {
  QProcess ffmpeg;
  // As stored: no picture repeated or dropped to fit a frame rate.
  ffmpeg.start("ffmpeg", {"-v", "error", "-i", file, "-fps_mode", "passthrough", "-f", "rawvideo", "-pix_fmt",
                          "rgb24", "-"});
  EXPECT_TRUE(ffmpeg.waitForFinished(60000));
  const QByteArray all = ffmpeg.readAllStandardOutput();
  const qsizetype one = qsizetype(size.width()) * size.height() * 3;
  QList<QByteArray> out;
  for (qsizetype at = 0; one > 0 && at + one <= all.size(); at += one) out << all.mid(at, one);
  return out;
}

}  // namespace

// A window video shows the window and nothing else, wherever the window
// goes and however often: with the Composite extension its own contents, so a
// window over it stays out; without it, the screen where the window is at
// each picture, never where it just left.
TEST(ScreenVideoWindow, RecordsTheWindowAloneAndFollowsIt) {
  constexpr quint32 red = 0xdd2222, green = 0x22aa22, blue = 0x2244aa;
  const struct {
    const char* name;
    bool composite;
  } cases[] = {{"its own contents", true}, {"the screen where it is", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    test::Xvfb xvfb;
    QStringList args{"-screen", "0", "800x600x24"};
    if (!c.composite) args = QStringList{"-extension", "Composite"} + args;
    ASSERT_TRUE(xvfb.start(args));
    Painted screen(xvfb.display());
    xcb_change_window_attributes(screen.x, screen.root, XCB_CW_BACK_PIXEL, &blue);
    xcb_clear_area(screen.x, 0, screen.root, 0, 0, 0, 0);
    const QRect area(100, 100, 200, 120);
    const xcb_window_t target = screen.window(area, red);
    // Another program's window over the right half of it.
    if (c.composite) screen.window(QRect(200, 90, 150, 150), green);

    const QString file = dir.filePath("Запис вікна — червоне.mp4");
    ScreenVideo video;
    QString error;
    ASSERT_TRUE(video.startWindow(xvfb.display(), target, area, file, &error)) << error.toStdString();
    EXPECT_EQ(video.windowContents(), c.composite);
    EXPECT_EQ(video.size(), QSize(200, 120));
    const auto past = [&](qint64 ticks) {
      return QTest::qWaitFor([&] { return video.stats().frames + video.stats().dropped >= ticks; }, 30000);
    };
    ASSERT_TRUE(past(15));
    screen.move(target, QPoint(450, 380));
    const qint64 moved = video.stats().frames;
    ASSERT_TRUE(past(30));
    // Then back and forth at each look at the figures, several times a tick,
    // so that moves land between a grab's question where the window is and
    // the grab itself.
    bool back = true;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          screen.move(target, back ? area.topLeft() : QPoint(450, 380));
          back = !back;
          return video.stats().frames + video.stats().dropped >= 60;
        },
        30000));
    video.stop();
    EXPECT_EQ(video.failure(), QString());

    const QList<QByteArray> shots = pictures(file, video.size());
    ASSERT_GT(shots.size(), moved) << "no picture after the move";
    // What a picture holds at a point, as its colour, so a failure says what
    // was filmed instead of the window.
    const auto reddish = [](const QByteArray& rgb, int x, int y) -> ::testing::AssertionResult {
      const auto* p = reinterpret_cast<const uchar*>(rgb.constData()) + (y * 200 + x) * 3;
      if (p[0] > 170 && p[1] < 80 && p[2] < 80) return ::testing::AssertionSuccess();
      return ::testing::AssertionFailure() << "rgb " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
    };
    for (qsizetype i = 0; i < shots.size(); ++i) {
      EXPECT_TRUE(reddish(shots[i], 40, 60))
          << "picture " << i << " of " << shots.size() << ", moved after " << moved << ": left half";
      EXPECT_TRUE(reddish(shots[i], 160, 60))
          << "picture " << i << " of " << shots.size() << ", moved after " << moved << ": right half";
    }
  }
}

// A still screen is converted once and handed to the encoder again: the file
// still has a picture for every tick, and a change after a long still stretch
// is in the next one.
TEST(ScreenVideoStill, EveryTickHasAPictureAndAChangeAfterStillnessShows) {
  constexpr quint32 blue = 0x2244aa, red = 0xdd2222, green = 0x22aa22;
  QTemporaryDir dir;
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start("320x240x24"));
  Painted screen(xvfb.display());
  const auto paint = [&](quint32 colour) {
    xcb_change_window_attributes(screen.x, screen.root, XCB_CW_BACK_PIXEL, &colour);
    xcb_clear_area(screen.x, 0, screen.root, 0, 0, 0, 0);
    screen.sync();
  };
  paint(blue);
  const QString file = dir.filePath("Нерухомий екран — синій, червоний, зелений.mp4");
  ScreenVideo video;
  QString error;
  ASSERT_TRUE(video.start(xvfb.display(), {}, file, &error)) << error.toStdString();
  const auto past = [&](qint64 ticks) {
    return QTest::qWaitFor([&] { return video.stats().frames + video.stats().dropped >= ticks; }, 30000);
  };
  ASSERT_TRUE(past(20));
  paint(red);
  // Pictures asked before the paint may still be blue: up to three shots
  // asked, one being converted, five waiting for the encoder and one being
  // encoded. A starved encoder lets them all pile up.
  constexpr qint64 inFlight = 3 + 1 + 5 + 1;
  const qint64 redFrom = video.stats().frames + inFlight;
  ASSERT_TRUE(QTest::qWaitFor([&] { return video.stats().frames >= redFrom + 10; }, 30000));
  const qint64 redTo = video.stats().frames;
  paint(green);
  ASSERT_TRUE(past(70));
  video.stop();
  EXPECT_EQ(video.failure(), QString());

  const QList<QByteArray> shots = pictures(file, video.size());
  EXPECT_EQ(shots.size(), video.stats().frames);
  const auto colourAt = [](const QByteArray& rgb, quint32 colour) {
    // Away from the middle, where the pointer is painted.
    const auto* p = reinterpret_cast<const uchar*>(rgb.constData()) + (40 * 320 + 40) * 3;
    const int want[] = {int(colour >> 16), int((colour >> 8) & 0xff), int(colour & 0xff)};
    for (int i = 0; i < 3; ++i)
      if (std::abs(p[i] - want[i]) > 24) {
        ADD_FAILURE() << "rgb " << int(p[0]) << " " << int(p[1]) << " " << int(p[2]);
        return false;
      }
    return true;
  };
  // A starved core may leave ticks out; what matters is that each colour is filmed.
  ASSERT_LT(redFrom, redTo) << "no picture was taken while the screen was red";
  ASSERT_GE(shots.size(), redTo);
  EXPECT_TRUE(colourAt(shots.first(), blue));
  for (qint64 i = redFrom; i < redTo; ++i) EXPECT_TRUE(colourAt(shots[i], red)) << "picture " << i;
  EXPECT_TRUE(colourAt(shots.last(), green));
}

namespace {

// Squares of 16 pixels, each of its own colour: a row or a colour plane read
// with the wrong line length shears them, and their middles no longer match.
QImage squares(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  quint32 seed = 12345;
  for (int top = 0; top < size.height(); top += 16)
    for (int left = 0; left < size.width(); left += 16) {
      seed = seed * 1103515245u + 12345u;
      const QRgb colour =
          qRgb(int(24 + (seed >> 8) % 208), int(24 + (seed >> 16) % 208), int(24 + (seed >> 24) % 208));
      for (int y = top; y < std::min(top + 16, size.height()); ++y)
        for (int x = left; x < std::min(left + 16, size.width()); ++x) image.setPixel(x, y, colour);
    }
  return image;
}

// A pixmap of the server holding `image`, sent in strips a request can carry.
xcb_pixmap_t pixmapOf(xcb_connection_t* x, xcb_window_t root, const QImage& image) {
  const xcb_pixmap_t pixmap = xcb_generate_id(x);
  xcb_create_pixmap(x, 24, pixmap, root, uint16_t(image.width()), uint16_t(image.height()));
  const xcb_gcontext_t gc = xcb_generate_id(x);
  xcb_create_gc(x, gc, pixmap, 0, nullptr);
  for (int top = 0; top < image.height(); top += 16) {
    const int rows = std::min(16, image.height() - top);
    xcb_put_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, uint16_t(image.width()), uint16_t(rows), 0,
                  int16_t(top), 0, 24, uint32_t(image.bytesPerLine() * rows), image.constScanLine(top));
  }
  xcb_free_gc(x, gc);
  return pixmap;
}

// What the server shows of `drawable` in `area`, in Qt's own picture.
QImage grab(xcb_connection_t* x, xcb_drawable_t drawable, QRect area) {
  xcb_get_image_reply_t* reply = xcb_get_image_reply(
      x,
      xcb_get_image(x, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, int16_t(area.x()), int16_t(area.y()),
                    uint16_t(area.width()), uint16_t(area.height()), ~0u),
      nullptr);
  if (!reply) return {};
  const QImage shown(xcb_get_image_data(reply), area.width(), area.height(), area.width() * 4,
                     QImage::Format_RGB32);
  QImage copy = shown.convertToFormat(QImage::Format_RGB888);
  std::free(reply);
  return copy;
}

}  // namespace

// The capture path hands the encoder pictures whose lines are longer than
// their width (1366 and 332 pixels round up, their colour planes too), from a
// whole screen, an area of odd size and a window's own contents: each picture
// of the file is the screen as Qt converts the same grab, square by square.
TEST(ScreenVideoPicture, TheFileShowsWhatTheServerShowsAtEveryLineLength) {
  QTemporaryDir dir;
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.start("1366x768x24"));
  Painted screen(xvfb.display());
  const xcb_pixmap_t backdrop = pixmapOf(screen.x, screen.root, squares({1366, 768}));
  xcb_change_window_attributes(screen.x, screen.root, XCB_CW_BACK_PIXMAP, &backdrop);
  xcb_clear_area(screen.x, 0, screen.root, 0, 0, 0, 0);
  // The window carries the squares from its own corner.
  const QRect placed(37, 45, 332, 201);
  const xcb_window_t window = screen.window(placed, 0);
  xcb_change_window_attributes(screen.x, window, XCB_CW_BACK_PIXMAP, &backdrop);
  xcb_clear_area(screen.x, 0, window, 0, 0, 0, 0);
  // The pointer, painted into the video but not into a grab, out of the way.
  xcb_warp_pointer(screen.x, XCB_NONE, screen.root, 0, 0, 0, 0, 1340, 740);
  screen.sync();

  const struct {
    const char* name;
    QRect area;  // in the root window; empty: the whole screen
    bool window;
    QSize size;
  } cases[] = {
      {"the whole 1366-wide screen", {}, false, {1366, 768}},
      {"an area of odd sides", {101, 51, 333, 221}, false, {332, 220}},
      {"a 332-wide window", placed, true, {332, 200}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString file = dir.filePath(QString("Запис — %1.mp4").arg(c.name));
    ScreenVideo video;
    QString error;
    ASSERT_TRUE(c.window ? video.startWindow(xvfb.display(), window, c.area, file, &error)
                         : video.start(xvfb.display(), c.area, file, &error))
        << error.toStdString();
    EXPECT_EQ(video.windowContents(), c.window);
    ASSERT_EQ(video.size(), c.size);
    record(video, 0.3);
    EXPECT_EQ(video.failure(), QString());

    const QPoint origin = c.window ? placed.topLeft() : c.area.topLeft();
    const QImage reference =
        grab(screen.x, c.window ? window : screen.root, QRect(c.window ? QPoint() : origin, c.size));
    ASSERT_EQ(reference.size(), c.size);
    const QList<QByteArray> shots = pictures(file, c.size);
    ASSERT_FALSE(shots.isEmpty());
    for (const qsizetype at : {qsizetype(0), shots.size() - 1}) {
      const QImage shot(reinterpret_cast<const uchar*>(shots[at].constData()), c.size.width(),
                        c.size.height(), c.size.width() * 3, QImage::Format_RGB888);
      int compared = 0, off = 0;
      QString first;
      // The middle of each square, where the lossy coding keeps the colour.
      const QPoint grid = c.window ? QPoint() : origin;
      for (int y = 8 - grid.y() % 16; y < c.size.height(); y += 16)
        for (int x = 8 - grid.x() % 16; x < c.size.width(); x += 16) {
          if (x < 0 || y < 0 || (std::abs(origin.x() + x - 1340) < 40 && std::abs(origin.y() + y - 740) < 40))
            continue;
          ++compared;
          const QRgb want = reference.pixel(x, y), got = shot.pixel(x, y);
          const int worst = std::max({std::abs(qRed(want) - qRed(got)), std::abs(qGreen(want) - qGreen(got)),
                                      std::abs(qBlue(want) - qBlue(got))});
          if (worst <= 24) continue;
          if (!off++)
            first = QString("(%1, %2): %3 for %4")
                        .arg(x)
                        .arg(y)
                        .arg(got, 6, 16, QChar('0'))
                        .arg(want, 6, 16, QChar('0'));
        }
      EXPECT_GT(compared, 100);
      EXPECT_EQ(off, 0) << "picture " << at << ": " << off << " of " << compared
                        << " squares differ, first at " << first.toStdString();
    }
  }
}

// Which waiting picture an encoder that is held up leaves out for a new one.
TEST(ScreenVideoThinning, TheLossLeavingTheShortestGapGoesTheLaterOfTwoAlike) {
  struct Case {
    qint64 encoded;
    std::vector<qint64> waiting;
    qint64 newest;
    size_t out;
  } cases[] = {
      {9, {10, 11, 12, 13, 14}, 15, 4},  // all alike: the newest waiting
      {9, {10, 11, 14, 17, 20}, 21, 0},  // only the oldest leaves two ticks
      {9, {11, 13, 14, 16, 18}, 20, 2},  // two alike in the middle: the later
      {20, {21, 22}, 40, 0},             // not the one before a long wait
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScreenVideo::leftOut(c.encoded, c.waiting, c.newest), c.out)
        << "encoded " << c.encoded << ", newest " << c.newest;
}

// The encoder stops for a third of a second while pictures keep coming: what
// it finds after leaves no two ticks missed in a row, where leaving out each
// newest picture would lose the whole stall but its first five.
TEST(ScreenVideoThinning, AStalledEncoderLosesNoTwoTicksInARow) {
  constexpr size_t waitingAtMost = 5;
  std::vector<qint64> waiting;
  for (qint64 tick = 1; tick <= 10; ++tick) {
    if (waiting.size() == waitingAtMost)
      waiting.erase(waiting.begin() + std::ptrdiff_t(ScreenVideo::leftOut(0, waiting, tick)));
    waiting.push_back(tick);
  }
  std::vector<qint64> file{0};
  file.insert(file.end(), waiting.begin(), waiting.end());
  file.push_back(11);
  for (size_t i = 1; i < file.size(); ++i) EXPECT_LE(file[i] - file[i - 1], 2) << "before tick " << file[i];
}

// The grabbed pixels as the encoder's picture: known colours land on their
// BT.601 video-range values, each colour sample is the mean of its square,
// and rows keep their place past the padding at the end of each line.
TEST(ScreenVideoPicture, ColoursRowsAndSquaresLandWhereTheyBelong) {
  struct Case {
    uint32_t pixel;  // 0x00RRGGBB
    int y, u, v;
  } cases[] = {
      {0xffffff, 235, 128, 128}, {0x000000, 16, 128, 128}, {0xff0000, 82, 90, 240},
      {0x00ff00, 144, 54, 34},   {0x0000ff, 41, 240, 110}, {0xc9761f, 130, 78, 170},
  };
  constexpr int width = 6, height = 4, stride = width * 4 + 8;
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels(size_t(stride / 4 * height), c.pixel);
    std::vector<uint8_t> y(width * height), u(width * height / 4), v(width * height / 4);
    uint8_t* const planes[3] = {y.data(), u.data(), v.data()};
    const int strides[3] = {width, width / 2, width / 2};
    ScreenVideo::toPicture(reinterpret_cast<const uint8_t*>(pixels.data()), stride, {width, height}, planes,
                           strides);
    const auto hex = QString::number(c.pixel, 16).toStdString();
    EXPECT_EQ(y.front(), c.y) << hex;
    EXPECT_EQ(y.back(), c.y) << hex;
    EXPECT_EQ(u.back(), c.u) << hex;
    EXPECT_EQ(v.back(), c.v) << hex;
  }

  // A white square beside a black one, one row of the second line in red.
  std::vector<uint32_t> pixels(size_t(stride / 4 * height), 0);
  const auto at = [&](int x, int row) -> uint32_t& { return pixels[size_t(row * stride / 4 + x)]; };
  for (int row = 0; row < 2; ++row) at(0, row) = at(1, row) = 0xffffff;
  for (int x = 0; x < width; ++x) at(x, 3) = 0xff0000;
  std::vector<uint8_t> y(width * height), u(width * height / 4), v(width * height / 4);
  uint8_t* const planes[3] = {y.data(), u.data(), v.data()};
  const int strides[3] = {width, width / 2, width / 2};
  ScreenVideo::toPicture(reinterpret_cast<const uint8_t*>(pixels.data()), stride, {width, height}, planes,
                         strides);
  EXPECT_EQ(y[0], 235);
  EXPECT_EQ(y[2], 16);
  EXPECT_EQ(y[width + 1], 235);
  EXPECT_EQ(y[2 * width], 16);
  EXPECT_EQ(y[3 * width + 5], 82);
  EXPECT_EQ(u[0], 128);
  EXPECT_EQ(u[1], 128);
  // Half red, half black: the mean of the two.
  EXPECT_EQ(v[width / 2 + 2], 128 + (240 - 128) / 2);
}

TEST(ScreenVideo, AnUnreachableDisplayFailsWithAMessageAndLeavesNoFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("відео.mp4");
  ScreenVideo video;
  QString error;
  EXPECT_FALSE(video.start(":9876", {}, file, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(video.running());
  EXPECT_FALSE(QFile::exists(file));
}

}  // namespace
}  // namespace nork
