// Which programs record, followed through the sound server's events on a real,
// private PulseAudio daemon: a program that starts recording is seen, with its
// process and file name, and is gone once it ends, each change told by itself;
// a server that goes away reads as no streams.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "platform/mic_streams.h"
#include "support/pulse_daemon.h"
#include "support/temp_home.h"

using namespace nork;
using namespace nork::test;

namespace {

bool holds(const MicStreams& streams, const QString& binary, qint64 pid) {
  for (const MicStream& s : streams.current())
    if (s.binary == binary && s.pid == pid && !s.corked) return true;
  return false;
}

TEST(MicStreams, ARecordingProgramIsSeenComingAndGoingWithoutAPoll) {
  if (!PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  if (QStandardPaths::findExecutable("parec").isEmpty())
    GTEST_FAIL() << "no parec (scripts/deps.sh installs pulseaudio-utils)";
  TempHome home;
  PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();

  // A recorder that names itself as a call application does.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PULSE_PROP", "application.process.binary=zoom application.name=Zoom");
  const auto start = [&](QProcess& p) {
    p.setProcessEnvironment(env);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start("parec", {"-d", "micsrc"});
  };

  MicStreams streams;
  int changes = 0;
  QObject::connect(&streams, &MicStreams::changed, [&] { ++changes; });

  QProcess zoom;
  start(zoom);
  ASSERT_TRUE(zoom.waitForStarted(30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return holds(streams, "zoom", zoom.processId()); }, 30000));
  EXPECT_GE(changes, 1);

  const int before = changes;
  const qint64 pid = zoom.processId();
  zoom.kill();
  zoom.waitForFinished(30000);
  // The daemon's own listeners in this process stay; the call's stream goes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !holds(streams, "zoom", pid); }, 30000));
  EXPECT_GT(changes, before);

  // Streams of a server that is gone are gone with it.
  QProcess again;
  start(again);
  ASSERT_TRUE(again.waitForStarted(30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return holds(streams, "zoom", again.processId()); }, 30000));
  pulse.kill();
  EXPECT_TRUE(QTest::qWaitFor([&] { return streams.current().isEmpty(); }, 30000));
  again.kill();
  again.waitForFinished(30000);
}

}  // namespace
