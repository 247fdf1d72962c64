// The recorder on a real, private PulseAudio daemon: a tone played into the test
// microphone and one played into the default output end up in the finished
// recording, through rotation, a pause and the stop; a run that is killed is
// recovered at the next start.

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QThread>

#include "child_guard.h"
#include "core/defaults.h"
#include "core/globals.h"
#include "recorder/audio_finish.h"
#include "recorder/recorder.h"
#include "recorder/sys_tap.h"
#include "support/audio_fixtures.h"
#include "support/pulse_daemon.h"
#include "support/recorder_peer.h"
#include "support/temp_home.h"

using namespace nork;
using namespace nork::test;

namespace {

class RecorderPulseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!PulseDaemon::installed())
      GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
    home.installGlobals();
    // Chunks of one second: "partMinutes" 1, with a test minute of one second.
    openDefaults()->setValue("partMinutes", 1);
    micTone = home.file("mic.wav");
    sysTone = home.file("sys.wav");
    // Long enough to outlast a slow run; the plays end with the daemon.
    writeAudio(micTone, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 60.0, 440, 0.3));
    writeAudio(sysTone, ffmpeg::AudioFormat::Wav16, tone(44100, 1, 60.0, 1000, 0.3));
  }

  static void wait(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
  }
  static bool settle(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }

  QStringList leftovers() const {
    return QDir(globals().audioDir + "/tmp").entryList(QDir::Files | QDir::Hidden);
  }

  TempHome home;
  PulseDaemon pulse;
  QString micTone, sysTone;
};

TEST_F(RecorderPulseTest, RecordingRotatesPausesStopsAndFinishesIntoOneFile) {
  RecorderSeams seams = realRecorderSeams();
  seams.secondsPerMinute = 1;
  seams.play = [](const QString&) {};  // would sound on the output we record
  seams.badge = [](const QString&) {};
  Recorder r(seams);
  QList<bool> states;
  r.onState = [&](bool on) { states << on; };
  r.forceSys = true;

  pulse.play("mic", micTone);
  pulse.play("spk", sysTone);
  ASSERT_TRUE(pulse.waitForSound("micsrc"));
  ASSERT_TRUE(pulse.waitForSound("spk.monitor"));
  r.toggle();
  ASSERT_TRUE(settle([&] { return r.started() && RecorderPeer::sys(r); }, 30000)) << r.error().toStdString();
  // What is recorded is measured against the time that really passed: on a
  // busy machine each wait may last longer than asked.
  QElapsedTimer span;
  span.start();
  wait(1600);
  r.pause();
  double recorded = span.restart() / 1000.0;
  wait(600);
  r.resume();
  span.restart();
  wait(1300);
  recorded += span.elapsed() / 1000.0;
  EXPECT_GE(r.part(), 3) << "one-second chunks rotate";
  const int parts = r.part();
  const QString base = r.base();
  r.stop();
  EXPECT_TRUE(r.joining());
  ASSERT_TRUE(settle([&] { return !r.joining(); }, 60000));

  EXPECT_TRUE(r.error().isEmpty()) << r.error().toStdString();
  EXPECT_EQ(r.name, base + ".m4a") << "an audible system track is mixed in";
  EXPECT_EQ(states, (QList<bool>{true, false}));
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
  const auto decoded = decodeAudio(globals().audioDir + "/" + r.name);
  ASSERT_TRUE(decoded);
  // About 2.9 s recorded, the 0.6 s pause left out.
  EXPECT_NEAR(decoded->pcm.seconds(), recorded, 0.6) << parts << " chunks";
  EXPECT_GT(decoded->pcm.rms(0.3, 1.3), 0.25) << "both tones, summed";
  EXPECT_GT(decoded->pcm.rms(2.0, 2.6), 0.25);
}

TEST_F(RecorderPulseTest, KilledRunIsRecoveredWithAtMostOneChunkLost) {
  QProcess probe;
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  nork::test::dieWithTest(probe);
  pulse.play("mic", micTone);
  pulse.play("spk", sysTone);
  ASSERT_TRUE(pulse.waitForSound("micsrc"));
  ASSERT_TRUE(pulse.waitForSound("spk.monitor"));
  probe.start(NORK_RECORDER_PROBE, {"1"});
  ASSERT_TRUE(probe.waitForStarted(30000));
  QByteArray said;
  QDeadlineTimer deadline(60000);
  while (!said.contains("part 4") && !deadline.hasExpired()) {
    probe.waitForReadyRead(100);
    said += probe.readAllStandardOutput();
  }
  ASSERT_TRUE(said.contains("part 4")) << said.toStdString();
  // Killed once the fourth chunk holds sound on disk.
  const auto fourthHasSound = [this] {
    const QStringList fourth = leftovers().filter(".p004.aac");
    return !fourth.isEmpty() && QFileInfo(globals().audioDir + "/tmp/" + fourth.first()).size() > 0;
  };
  ASSERT_TRUE(settle(fourthHasSound, 60000)) << leftovers().join(", ").toStdString();
  const QDateTime killedAt = QDateTime::currentDateTime();
  probe.kill();
  probe.waitForFinished(30000);

  const QStringList left = leftovers();
  // On a busy machine a fifth chunk may have begun before the kill.
  const qsizetype chunks = left.filter(".p0").size();
  ASSERT_GE(chunks, 4) << left.join(", ").toStdString();
  ASSERT_EQ(left.filter(".sys.caf").size(), 1);
  const QString base = left.first().section('.', 0, 0);
  const auto info =
      AudioFinish::readSysTrackInfo(AudioFinish::sysInfoPath(globals().audioDir + "/tmp", base));
  ASSERT_TRUE(info) << "the system track's offset is kept beside it";
  EXPECT_GE(info->offset, 0);
  EXPECT_LT(info->offset, 3);

  Recorder::recover();
  EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(", ").toStdString();
  const auto decoded = decodeAudio(globals().audioDir + "/" + base + ".m4a");
  ASSERT_TRUE(decoded);
  // Every chunk but the last was closed after a second; at most that one is lost.
  EXPECT_GE(decoded->pcm.seconds(), double(chunks - 1) - 0.4)
      << (QDateTime::currentDateTime() - killedAt).count();
  EXPECT_GT(decoded->pcm.rms(0.3, 2.0), 0.2);
}

}  // namespace
