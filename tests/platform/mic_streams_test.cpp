// Which programs record, followed through the sound server's events on a real,
// private PulseAudio daemon: a program that starts recording is seen, with its
// process and file name, and is gone once it ends, each change told by itself;
// a server that goes away reads as no streams. With no server at all the
// follower tries again once a period, never more, and finds one that comes.

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "platform/mic_streams.h"
#include "support/pulse_daemon.h"
#include "support/scoped_env.h"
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

// Every connection try reads the client configuration: counted as its opens.
class ConfigOpens {
 public:
  explicit ConfigOpens(const QString& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Closes too: the kernel folds alike events that follow each other into one.
    if (fd_ >= 0) inotify_add_watch(fd_, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
  }
  ~ConfigOpens() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  int count() {
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
      for (char* at = buffer; at < buffer + n;
           at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
        ++opens_;
    return opens_;
  }

 private:
  int fd_;
  int opens_ = 0;
};

TEST(MicStreams, AMissingServerIsTriedOncePerPeriodAndFoundWhenItComes) {
  TempHome home;
  const QString config = home.write("Олена Коваль — звук/client.conf", {});
  ScopedEnv configured("PULSE_CLIENTCONFIG", QFile::encodeName(config));
  // A socket that is not there fails the try at once, inside the call.
  ScopedEnv away("PULSE_SERVER", "unix:" + QFile::encodeName(home.path() + "/немає/native"));
  ConfigOpens opens(config);
  ASSERT_TRUE(opens.ok());

  constexpr int periodMs = 40;
  QElapsedTimer clock;
  clock.start();
  MicStreams streams(nullptr, std::chrono::milliseconds(periodMs));
  // The first try is made within the constructor: how many opens one try makes.
  const int perTry = opens.count();
  ASSERT_GE(perTry, 1);
  // Twenty periods: a try that split in two each time would be a million tries.
  QTest::qWait(20 * periodMs);
  const int tries = opens.count() / perTry;
  const qint64 periods = clock.elapsed() / periodMs;
  EXPECT_GE(tries, 2) << "it was not tried again";
  EXPECT_LE(tries, periods + 1) << "in " << periods << " periods";
  EXPECT_TRUE(streams.current().isEmpty());

  if (!PulseDaemon::installed())
    GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
  PulseDaemon pulse;
  ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
  QProcess recorder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("PULSE_PROP", "application.process.binary=teams");
  recorder.setProcessEnvironment(env);
  recorder.setStandardOutputFile(QProcess::nullDevice());
  recorder.setStandardErrorFile(QProcess::nullDevice());
  recorder.start("parec", {"-d", "micsrc"});
  ASSERT_TRUE(recorder.waitForStarted(30000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return holds(streams, "teams", recorder.processId()); }, 30000));
  recorder.kill();
  recorder.waitForFinished(30000);
}

}  // namespace
