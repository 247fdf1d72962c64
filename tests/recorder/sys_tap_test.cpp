// The system track: silence for a change of output, nothing for a pause, the
// peak, the side file, and no capture once stopped.

#include <gtest/gtest.h>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <future>
#include <thread>

#include "recorder/audio_finish.h"
#include "recorder/recorder_doubles.h"
#include "recorder/sys_tap.h"
#include "support/audio_fixtures.h"
#include "support/temp_home.h"

using namespace nork;
using namespace nork::test;

namespace {

constexpr int rate = SystemAudio::rate;

class SysTapTest : public ::testing::Test {
 protected:
  std::unique_ptr<SysTap> makeTap() {
    return std::make_unique<SysTap>(track, clock.at.addMSecs(-1500), std::make_unique<FakeSystemAudio>(audio),
                                    clock.fn());
  }

  TempHome home;
  FakeClock clock;
  std::shared_ptr<AudioLog> audio = std::make_shared<AudioLog>();
  QString track = home.file("b.sys.caf");
};

TEST_F(SysTapTest, StartFailsCleanlyWithoutAnOutputOrWhenTheCaptureRefuses) {
  audio->output.clear();
  auto tap = makeTap();
  EXPECT_FALSE(tap->start());
  EXPECT_EQ(audio->starts, 0);

  audio->output = "spk";
  audio->failStart = true;
  EXPECT_FALSE(tap->start());
  EXPECT_EQ(audio->releases, 1) << "what a failed start built is torn down";
  EXPECT_FALSE(tap->running());
  tap->stop();
  EXPECT_FALSE(QFileInfo::exists(track));
}

// A new default output 2.5 s after the first buffer, with 1 s written: 1.5 s of
// silence (17 blocks of 4096 frames and one of 2368) come before the next buffer.
TEST_F(SysTapTest, ChangeOfOutputIsBridgedWithSilence) {
  auto tap = makeTap();
  ASSERT_TRUE(tap->start());
  audio->feed(rate, 0.5f);
  tap->follow();
  EXPECT_EQ(audio->starts, 1) << "the same output: nothing to rebuild";

  clock.advance(2.5);
  audio->output = "hdmi";
  tap->follow();
  EXPECT_EQ(audio->releases, 1);
  EXPECT_EQ(audio->starts, 2);
  audio->feed(rate / 10, 0.5f);
  EXPECT_EQ(tap->frames(), qint64(2.5 * rate) + rate / 10);
  tap->stop();

  const auto decoded = decodeAudio(track);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pcm.rate, rate);
  EXPECT_EQ(decoded->pcm.channels, 2);
  EXPECT_NEAR(decoded->pcm.seconds(), 2.6, 0.001);
  EXPECT_NEAR(decoded->pcm.rms(0.0, 1.0), 0.5, 0.01);
  EXPECT_LT(decoded->pcm.rms(1.0, 2.5), 1e-4);
  EXPECT_NEAR(decoded->pcm.rms(2.5, 2.6), 0.5, 0.01);
}

// A rebuild that fails leaves no capture; the guard's next pass must try again
// even when the output is back to the one the lost capture was built for.
TEST_F(SysTapTest, AFailedRebuildIsRetriedOnTheSameOutput) {
  auto tap = makeTap();
  ASSERT_TRUE(tap->start());
  audio->feed(rate, 0.5f);

  audio->output = "hdmi";
  audio->failStart = true;
  tap->follow();
  EXPECT_FALSE(tap->running());

  audio->output = "spk";
  audio->failStart = false;
  clock.advance(2);
  tap->follow();
  EXPECT_EQ(audio->starts, 3);
  EXPECT_TRUE(tap->running());
  audio->feed(rate, 0.5f);
  EXPECT_EQ(tap->frames(), 3 * rate) << "the lost second is bridged with silence";
}

TEST_F(SysTapTest, PauseIsLeftOutAndCountsAgainstTheGap) {
  auto tap = makeTap();
  ASSERT_TRUE(tap->start());
  audio->feed(rate, 0.5f);
  clock.advance(1);
  tap->pause();
  audio->feed(rate, 0.5f);  // dropped
  clock.advance(30);
  tap->resume(30);
  EXPECT_DOUBLE_EQ(tap->shift(), 30);
  audio->feed(rate, 0.5f);
  EXPECT_EQ(tap->frames(), 2 * rate) << "no silence stands for a pause";

  // The output changes during a second pause of 10 s: the gap is counted at the
  // first buffer after the resume, with both pauses left out.
  clock.advance(1);
  tap->pause();
  audio->output = "hdmi";
  tap->follow();
  clock.advance(10);
  tap->resume(10);
  clock.advance(1);
  audio->feed(rate, 0.5f);
  EXPECT_EQ(tap->frames(), 4 * rate);
}

TEST_F(SysTapTest, PeakSettlesAtTheFirstAudibleBufferAndTheSideFileTellsTheOffset) {
  auto tap = makeTap();
  ASSERT_TRUE(tap->start());
  audio->feed(100, 0.0009f);
  EXPECT_FLOAT_EQ(tap->peak(), 0.0009f);
  EXPECT_LT(tap->peak(), SysTap::audibleLevel);
  audio->feed(100, -0.5f);
  audio->feed(100, 0.9f);
  EXPECT_FLOAT_EQ(tap->peak(), 0.5f);
  ASSERT_TRUE(tap->first());
  EXPECT_EQ(*tap->first(), clock.at);

  const QString info = home.file("b.sys.json");
  auto written = AudioFinish::readSysTrackInfo(info);
  ASSERT_TRUE(written) << "written with the first buffer, for a crash before stop";
  EXPECT_DOUBLE_EQ(written->offset, 1.5);
  tap->stop();
  written = AudioFinish::readSysTrackInfo(info);
  ASSERT_TRUE(written);
  EXPECT_DOUBLE_EQ(written->peak, 0.5);
}

TEST_F(SysTapTest, NothingCapturesOrRecreatesTheTrackAfterStop) {
  auto tap = makeTap();
  ASSERT_TRUE(tap->start());
  audio->feed(rate / 10, 0.5f);

  // A follow that is rebuilding the capture, its sound server stalled, when the
  // recording stops; the new capture delivers as soon as the server answers.
  std::promise<void> inStart, goOn;
  std::shared_future<void> mayGo = goOn.get_future().share();
  bool signalled = false;
  audio->duringStart = [&] {
    if (!std::exchange(signalled, true)) inStart.set_value();
    mayGo.wait();
  };
  audio->framesInStart = rate / 10;
  audio->output = "hdmi";
  std::thread follower([&] { tap->follow(); });
  inStart.get_future().wait();
  // The server answers only when the test lets it: a stop that waited for it
  // would not return at all.
  auto stopped = std::async(std::launch::async, [&] { tap->stop(); });
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "stop does not wait for the stalled server";
  stopped.get();
  const QByteArray kept = readBytes(track);
  ASSERT_FALSE(kept.isEmpty());
  EXPECT_EQ(tap->frames(), rate / 10);

  goOn.set_value();
  follower.join();
  EXPECT_FALSE(audio->capturingNow()) << "the rebuilt capture is torn down by the follow's own thread";
  EXPECT_FALSE(tap->running());
  EXPECT_EQ(tap->frames(), rate / 10) << "nothing of the late capture reached the track";
  EXPECT_EQ(readBytes(track), kept);

  EXPECT_FALSE(tap->start());
  audio->output = "usb";
  tap->follow();
  EXPECT_EQ(audio->starts, 2);
  tap->take(std::vector<float>(200, 0.5f).data(), 100);
  EXPECT_EQ(readBytes(track), kept);
}

// A start stalled on the sound server and a stop meanwhile, the way a recording
// stops in its first moment: stop returns at once, the start reports failure
// and leaves nothing running and no track.
TEST_F(SysTapTest, StopDuringAStalledStartCancelsIt) {
  auto tap = makeTap();
  std::promise<void> inStart, goOn;
  std::shared_future<void> mayGo = goOn.get_future().share();
  audio->duringStart = [&] {
    inStart.set_value();
    mayGo.wait();
  };
  audio->framesInStart = rate / 10;
  auto started = std::async(std::launch::async, [&] { return tap->start(); });
  inStart.get_future().wait();
  auto stopped = std::async(std::launch::async, [&] { tap->stop(); });
  EXPECT_EQ(stopped.wait_for(std::chrono::seconds(30)), std::future_status::ready)
      << "stop does not wait for the stalled server";
  goOn.set_value();
  EXPECT_FALSE(started.get()) << "a cancelled start is no capture";
  EXPECT_FALSE(audio->capturingNow());
  EXPECT_EQ(audio->releasesNow(), 1);
  EXPECT_EQ(tap->frames(), 0);
  EXPECT_FALSE(tap->first());
  EXPECT_FALSE(QFileInfo::exists(track));
}

}  // namespace
