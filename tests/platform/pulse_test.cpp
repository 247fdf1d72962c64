// The microphone chunk writer and the system-audio capture on a real, private
// PulseAudio daemon: tones played into the test devices must come out of the
// files we write.

#include <gtest/gtest.h>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <atomic>
#include <functional>
#include <mutex>

#include "platform/mic_chunk_writer.h"
#include "platform/pulse/pulse_capture.h"
#include "platform/system_audio.h"
#include "support/audio_fixtures.h"
#include "support/pulse_daemon.h"
#include "support/temp_home.h"

using namespace nork;
using namespace nork::test;

namespace {

class PulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseDaemon::installed())
      GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
    toneWav = home.file("tone.wav");
    writeAudio(toneWav, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 1.0, 440, 0.5));
  }

  static void sleepFor(int ms) { QThread::msleep(ulong(ms)); }
  // Polls until `done` holds; a generous bound only keeps a broken run from hanging.
  static bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
      if (waited.elapsed() > 30000) return false;
      sleepFor(10);
    }
    return true;
  }

  TempHome home;
  PulseDaemon pulse;
  QString toneWav;
};

TEST_F(PulseTest, DefaultsNameTheTestDevicesAndAnAbsentServerIsNotReached) {
  const pulse::ServerDefaults found = pulse::serverDefaults();
  EXPECT_TRUE(found.reached);
  EXPECT_EQ(found.sink, "spk");
  EXPECT_EQ(found.source, "micsrc");

  bool granted = false;
  std::atomic<bool> answered{false};
  askMicAccess([&](bool g) {
    granted = g;
    answered = true;
  });
  ASSERT_TRUE(waitUntil([&] { return answered.load(); }));
  EXPECT_TRUE(granted);

  pulse.kill();
  const pulse::ServerDefaults gone = pulse::serverDefaults();
  EXPECT_FALSE(gone.reached);
  EXPECT_TRUE(gone.source.isEmpty());
}

// Recording, a pause during which the tone goes on, and the same file continued:
// the file holds the recorded seconds only, has data on disk while it records,
// and decodes as AAC with the tone in it.
TEST_F(PulseTest, MicChunkRecordsPausesAndContinuesTheSameFile) {
  const QString chunk = home.file("chunk.p001.aac");
  // Long enough to outlast a slow run; the play ends with the daemon.
  writeAudio(toneWav, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 30.0, 440, 0.5));
  auto writer = makeMicChunkWriter(chunk);
  ASSERT_TRUE(writer->prepare());
  EXPECT_FALSE(writer->isRecording());
  pulse.play("mic", toneWav);
  ASSERT_TRUE(pulse.waitForSound("micsrc"));
  // The length of the file is measured against the time it really recorded:
  // on a busy machine every wait here may last longer than asked.
  QElapsedTimer span;
  span.start();
  ASSERT_TRUE(writer->record());
  EXPECT_TRUE(writer->isRecording());
  sleepFor(1200);
  EXPECT_TRUE(waitUntil([&] { return QFileInfo(chunk).size() > 0; }))
      << "the chunk must reach the disk while recording";
  writer->pause();
  double recorded = span.restart() / 1000.0;
  EXPECT_FALSE(writer->isRecording());
  sleepFor(800);
  const double paused = span.restart() / 1000.0;
  ASSERT_TRUE(writer->record());
  sleepFor(700);
  writer->stop();
  recorded += span.elapsed() / 1000.0;

  const auto decoded = decodeAudio(chunk);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->codec, "aac");
  EXPECT_EQ(decoded->pcm.rate, 44100);
  EXPECT_EQ(decoded->pcm.channels, 1);
  // About 1.2 s + 0.7 s recorded; the 0.8 s pause is left out.
  EXPECT_NEAR(decoded->pcm.seconds(), recorded, 0.35) << "paused " << paused << " s";
  EXPECT_GT(decoded->pcm.rms(0.3, 1.0), 0.2);
  const QByteArray bytes = readBytes(chunk);
  ASSERT_GE(bytes.size(), 2);
  EXPECT_EQ(quint8(bytes[0]), 0xFF) << "ADTS frames, so that chunks join byte by byte";
  EXPECT_EQ(quint8(bytes[1]) & 0xF0, 0xF0);
}

TEST_F(PulseTest, MicChunkNoticesWhenTheSoundServerGoesAway) {
  const QString chunk = home.file("chunk.p001.aac");
  auto writer = makeMicChunkWriter(chunk);
  ASSERT_TRUE(writer->record());
  sleepFor(300);
  pulse.kill();
  EXPECT_TRUE(waitUntil([&] { return !writer->isRecording(); }));
  writer->stop();

  // Without a server nothing records, and no empty file is left behind.
  const QString next = home.file("chunk.p002.aac");
  auto failing = makeMicChunkWriter(next);
  EXPECT_FALSE(failing->record());
  EXPECT_FALSE(QFileInfo::exists(next));
}

TEST_F(PulseTest, SystemAudioHearsWhatIsPlayedIntoTheDefaultOutput) {
  auto audio = makeSystemAudio();
  ASSERT_EQ(audio->outputDevice(), "spk");
  std::mutex lock;
  qint64 frames = 0;
  float loudest = 0;
  ASSERT_TRUE(audio->start("spk", [&](const float* samples, qint64 n) {
    std::lock_guard guard(lock);
    frames += n;
    for (qint64 i = 0; i < n * SystemAudio::channels; ++i) loudest = std::max(loudest, std::abs(samples[i]));
  }));
  pulse.play("spk", toneWav);
  pulse.waitForPlays();
  // The capture may lag behind the playing on a busy machine.
  EXPECT_TRUE(waitUntil([&] {
    std::lock_guard guard(lock);
    return frames > SystemAudio::rate / 2 && loudest > 0.3f;
  }));
  audio->release();
  std::lock_guard guard(lock);
  EXPECT_GT(frames, SystemAudio::rate / 2);
  EXPECT_GT(loudest, 0.3f);

  EXPECT_FALSE(audio->start("nosuchsink", [](const float*, qint64) {}));
}

}  // namespace
