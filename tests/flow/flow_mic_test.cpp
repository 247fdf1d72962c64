// The dictation microphone on a private PulseAudio daemon: a sine source comes
// out as 16 kHz mono samples with its loudness, and a missing sound server is
// no microphone.
#include <gtest/gtest.h>

#include <QTest>

#include "flow/flow_mic.h"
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

TEST(FlowMicCapture, NoSoundServerIsNoMicrophone) {
  test::TempHome home;
  test::ScopedEnv server("PULSE_SERVER", "unix:" + home.file("нема сервера/native").toUtf8());
  FlowMic mic;
  EXPECT_EQ(mic.start(), "Немає мікрофона");
  EXPECT_TRUE(mic.frames().isEmpty());
  mic.stop();
}

}  // namespace
}  // namespace nork
