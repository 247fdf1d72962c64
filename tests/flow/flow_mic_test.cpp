// The dictation microphone on a private PulseAudio daemon: a sine source comes
// out as 16 kHz mono samples with its loudness; the server's connection is made
// once and kept, each capture is a stream on it, a press never waits for the
// server, a lost server is looked for again at the next press, and a missing
// one or one without a source is told.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>

#include "audio_fixtures.h"
#include "flow/flow_mic.h"
#include "machine_pace.h"
#include "pulse_daemon.h"
#include "scoped_env.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::PulseDaemon;

TEST(FlowMicCapture, SineSourceAtSixteenKilohertz) {
  if (!PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  test::TempHome home;
  PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
  ASSERT_TRUE(
      pulse.pactl({"load-module", "module-sine-source", "source_name=sine", "rate=48000", "frequency=440"}));
  ASSERT_TRUE(pulse.pactl({"set-default-source", "sine"}));

  FlowMic mic;
  EXPECT_EQ(mic.level(), 0.0f);
  ASSERT_EQ(mic.start(), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return mic.frames().size() >= 2 * FlowMic::rate; }, 30000));
  mic.stop();
  const QList<float> frames = mic.frames();
  EXPECT_GT(mic.level(), 0.05f);

  // 440 Hz crosses zero upwards 440 times a second of 16 kHz samples.
  int rising = 0;
  for (qsizetype i = 1; i <= FlowMic::rate; ++i)
    if (frames[i - 1] < 0 && frames[i] >= 0) ++rising;
  EXPECT_NEAR(rising, 440, 10);

  // Stopped: nothing more arrives while the same sound still reaches another
  // capture, and a new start begins empty.
  FlowMic witness;
  ASSERT_EQ(witness.start(), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return witness.frames().size() >= FlowMic::rate / 2; }, 30000));
  witness.stop();
  EXPECT_EQ(mic.frames().size(), frames.size());
  ASSERT_EQ(mic.start(), std::nullopt);
  EXPECT_LT(mic.frames().size(), frames.size());
  mic.stop();
}

TEST(FlowMicCapture, NoSoundServerIsToldWithoutWaiting) {
  test::TempHome home;
  test::ScopedEnv server("PULSE_SERVER", "unix:" + home.file("нема сервера/native").toUtf8());
  FlowMic mic;
  QStringList told;
  mic.onFailure([&](const QString& message) { told << message; });
  EXPECT_EQ(mic.start(), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 30000));
  EXPECT_EQ(told, QStringList{"Мікрофон: немає звʼязку зі звуковим сервером"});
  EXPECT_TRUE(mic.frames().isEmpty());
  EXPECT_FALSE(mic.connected());
  mic.stop();
}

// The microphone on the suite's sound server, a tone played into its default
// source, connected in the background as the bar's start does.
class KeptLink : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseDaemon::installed())
      GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
    speak(pulse);
    if (HasFatalFailure()) return;
    mic.onFailure([this](const QString& message) { told << message; });
    mic.connect();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mic.connected(); }, 30000));
  }

  // A server whose microphone hears a long tone.
  void speak(PulseDaemon& server) {
    ASSERT_TRUE(server.start()) << server.failure().toStdString();
    const QString wav = home.file("тон — 440.wav");
    test::writeAudio(wav, ffmpeg::AudioFormat::Wav16, test::tone(48000, 1, 120, 440, 0.5));
    server.play("mic", wav);
    ASSERT_TRUE(server.waitForSound("micsrc"));
  }

  // The recording streams on the default source, each as its client's index.
  QStringList streamClients() {
    const auto run = [](const QStringList& args) {
      QProcess p;
      p.start("pactl", args);
      p.waitForFinished(10000);
      return QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    };
    QString source;
    for (const QString& line : run({"list", "short", "sources"}))
      if (line.split('\t').value(1) == "micsrc") source = line.split('\t').first();
    QStringList clients;
    for (const QString& line : run({"list", "short", "source-outputs"}))
      if (line.split('\t').value(1) == source) clients << line.split('\t').value(2);
    return clients;
  }

  bool heard(qsizetype samples = FlowMic::rate / 10) {
    return QTest::qWaitFor([&] { return mic.frames().size() >= samples; }, 30000);
  }

  test::TempHome home;
  PulseDaemon pulse;
  FlowMic mic;
  QStringList told;
};

// Every capture is a stream on the one connection made at the start.
TEST_F(KeptLink, EveryCaptureIsAStreamOnTheOneConnection) {
  const QStringList others = streamClients();  // the test's own listener
  QStringList clients;
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(mic.start(), std::nullopt);
    ASSERT_TRUE(heard());
    QStringList now = streamClients();
    for (const QString& other : others) now.removeOne(other);
    ASSERT_EQ(now.size(), 1) << now.join(' ').toStdString();
    clients << now;
    mic.stop();
  }
  EXPECT_EQ(clients, QStringList(3, clients.first()));
  EXPECT_EQ(streamClients(), others) << "a stopped capture left its stream";
  EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

// A press while the sound server hangs returns at once; the capture begins
// when the server answers again.
TEST_F(KeptLink, AHungServerDoesNotHoldThePress) {
  pulse.hang(true);
  QElapsedTimer pressed;
  pressed.start();
  const std::optional<QString> error = mic.start();
  const qint64 took = pressed.elapsed();
  pulse.hang(false);
  EXPECT_EQ(error, std::nullopt);
  EXPECT_LT(took, std::min<qint64>(100 * 3, test::stretchedMs(100))) << "the press waited on the server";
  EXPECT_TRUE(heard());
  mic.stop();
  EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

// A server that went away is looked for again at the next press: the user is
// told when it is not there, and a server that is there again is used.
TEST_F(KeptLink, ALostServerIsLookedForAgainAtTheNextPress) {
  pulse.kill();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !mic.connected(); }, 30000));
  EXPECT_EQ(mic.start(), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 30000));
  EXPECT_EQ(told, QStringList{"Мікрофон: немає звʼязку зі звуковим сервером"});
  mic.stop();

  PulseDaemon again;
  speak(again);
  ASSERT_FALSE(HasFatalFailure());
  told.clear();
  EXPECT_EQ(mic.start(), std::nullopt);
  EXPECT_TRUE(heard());
  EXPECT_TRUE(mic.connected());
  mic.stop();
  EXPECT_TRUE(told.isEmpty()) << told.join('\n').toStdString();
}

// A server with nothing to record from says there is no microphone.
TEST_F(KeptLink, NoSourceIsNoMicrophone) {
  ASSERT_TRUE(pulse.pactl({"unload-module", "module-remap-source"}));
  ASSERT_TRUE(pulse.pactl({"unload-module", "module-null-sink"}));
  EXPECT_EQ(mic.start(), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !told.isEmpty(); }, 30000));
  EXPECT_EQ(told, QStringList{"Немає мікрофона"});
  mic.stop();
}

// From the press the first samples come soon, and the clip is as long as the
// key was held, less what the server had not yet handed over at the release.
TEST_F(KeptLink, TheClipCoversTheHold) {
  const qint64 slack = std::min<qint64>(150 * 3, test::stretchedMs(150));
  QElapsedTimer held;
  held.start();
  ASSERT_EQ(mic.start(), std::nullopt);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !mic.frames().isEmpty(); }, 30000));
  const qint64 first = held.elapsed();
  QTest::qWait(1500);  // the user speaking
  mic.stop();
  const qint64 hold = held.elapsed();
  const qint64 clip = mic.frames().size() * 1000 / FlowMic::rate;
  std::printf("press to first sample %lld ms; held %lld ms, clip %lld ms\n", qlonglong(first),
              qlonglong(hold), qlonglong(clip));
  EXPECT_LT(first, slack);
  EXPECT_GT(clip, hold - slack);
  EXPECT_LE(clip, hold + 50);
}

}  // namespace
}  // namespace nork
