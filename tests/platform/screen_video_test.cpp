// Videos of a private X server: the file the player opens has an H.264 picture
// of even size, an AAC sound track and the length that was recorded; with a
// sound server, what the computer plays is in the track.
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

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
  ffprobe.start("ffprobe",
                {"-v", "error", "-show_entries", "stream=codec_type,codec_name,width,height:format=duration",
                 "-of", "json", file});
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

// Records until the clock of the capture passed `seconds`.
void record(ScreenVideo& video, double seconds) {
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const ScreenVideoStats s = video.stats();
        return s.frames + s.dropped >= qint64(seconds * ScreenVideo::fps);
      },
      30000));
  video.stop();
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
  ASSERT_TRUE(video.start(xvfb.display(), {}, file, &error)) << error.toStdString();
  EXPECT_EQ(video.size(), QSize(1000, 600));
  record(video, 2.0);
  EXPECT_EQ(video.failure(), QString());

  const Probe p = probe(file);
  EXPECT_EQ(p.video["codec_name"].toString(), "h264");
  EXPECT_EQ(p.video["width"].toInt(), 1000);
  EXPECT_EQ(p.video["height"].toInt(), 600);
  EXPECT_EQ(p.sound["codec_name"].toString(), "aac");
  EXPECT_NEAR(p.seconds, 2.0, 0.3);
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
  if (!test::PulseDaemon::installed()) GTEST_SKIP() << "no PulseAudio daemon";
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
