/*
 * Runs a PulseAudio daemon with its files in a temporary folder, points this process's environment
 * at it and builds the test devices with pactl. start() sets the environment, starts the daemon,
 * waits for pactl to get an answer, makes the devices and then opens a capture on each of three
 * sources. The capture callbacks write peaks into shared atomics, which waitForSound() reads.
 * Plays are child processes held until waitForPlays() or the destructor, which also puts the
 * environment back.
 */
#include "pulse_daemon.h"

#include <algorithm>
#include <cmath>

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <atomic>

#include <signal.h>

#include "child_guard.h"
#include "platform/pulse/pulse_capture.h"

namespace nork::test {

PulseDaemon::PulseDaemon()
    : dir_(QDir::tempPath() + "/nork-pulse-XXXXXX"),
      oldServer_(qgetenv("PULSE_SERVER")),
      oldRuntime_(qgetenv("PULSE_RUNTIME_PATH")) {}

PulseDaemon::~PulseDaemon() {
  for (auto& p : plays_) {
    p->kill();
    p->waitForFinished(2000);
  }
  kill();
  const auto restore = [](const char* name, const QByteArray& value) {
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing; isEmpty() would mix the two up.
    if (value.isNull())
      qunsetenv(name);
    else
      qputenv(name, value);
  };
  restore("PULSE_SERVER", oldServer_);
  restore("PULSE_RUNTIME_PATH", oldRuntime_);
}

bool PulseDaemon::installed() {
  return !QStandardPaths::findExecutable("pulseaudio").isEmpty() &&
         !QStandardPaths::findExecutable("pactl").isEmpty() &&
         !QStandardPaths::findExecutable("paplay").isEmpty();
}

bool PulseDaemon::start() {
  const QString socket = dir() + "/sock";
  QDir().mkpath(dir() + "/runtime");
  // Set before any child starts: pulseaudio, pactl and paplay inherit these from this process.
  qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());
  qputenv("PULSE_RUNTIME_PATH", (dir() + "/runtime").toUtf8());
  daemon_.setProcessChannelMode(QProcess::MergedChannels);
  dieWithTest(daemon_);
  daemon_.setStandardOutputFile(dir() + "/daemon.log");
  // -n: no default configuration, only the modules named here.
  daemon_.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-L",
                               "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
                               "module-null-sink sink_name=spk", "-L", "module-null-sink sink_name=mic"});
  if (!daemon_.waitForStarted(30000)) {
    failure_ = "pulseaudio did not start: " + daemon_.errorString();
    return false;
  }
  QDeadlineTimer deadline(30000);
  // A started process need not be listening on its socket yet, so it is asked until it answers.
  while (!pactl({"info"})) {
    if (deadline.hasExpired() || daemon_.state() != QProcess::Running) {
      QFile log(dir() + "/daemon.log");
      log.open(QIODevice::ReadOnly);
      failure_ = "pulseaudio does not answer: " + QString::fromUtf8(log.readAll());
      return false;
    }
    QThread::msleep(100);
  }
  // The order matters: the remapped source needs the mic sink loaded at the daemon's start, and
  // must exist before it can be made the default.
  if (!pactl({"load-module", "module-remap-source", "master=mic.monitor", "source_name=micsrc"}) ||
      !pactl({"set-default-source", "micsrc"}) || !pactl({"set-default-sink", "spk"})) {
    failure_ = "pactl could not set up the test devices";
    return false;
  }
  // All at once: each waits for its null sink to pick up the low latency.
  auto heard = std::make_shared<std::atomic<int>>(0);
  for (const QString source : {"micsrc", "spk.monitor", "mic.monitor"}) {
    auto keeper = std::make_unique<pulse::Capture>();
    // Lets each source count only once in `heard`, however many blocks it delivers. The callback
    // holds these by shared pointer, as it goes on running after start() has returned.
    auto first = std::make_shared<std::atomic<bool>>(true);
    auto loudest = std::make_shared<std::atomic<float>>(0.0f);
    loudest_[source] = loudest;
    if (!keeper->open(source, 48000, 1, false, [heard, first, loudest](const float* samples, qint64 n) {
          if (first->exchange(false)) ++*heard;
          float peak = 0;
          for (qint64 i = 0; i < n; ++i) peak = std::max(peak, std::abs(samples[i]));
          if (peak > *loudest) *loudest = peak;
        })) {
      failure_ = "no capture on " + source;
      return false;
    }
    keepers_.push_back(std::move(keeper));
  }
  // Running out of this time does not fail start().
  QDeadlineTimer warm(30000);
  while (*heard < int(keepers_.size()) && !warm.hasExpired()) QThread::msleep(20);
  return true;
}

bool PulseDaemon::pactl(const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::MergedChannels);
  dieWithTest(p);
  p.start("pactl", args);
  return p.waitForFinished(5000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

void PulseDaemon::play(const QString& sink, const QString& wav) {
  auto p = std::make_unique<QProcess>();
  p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  dieWithTest(*p);
  p->start("paplay", {"--device=" + sink, wav});
  p->waitForStarted(5000);
  plays_.push_back(std::move(p));
}

void PulseDaemon::waitForPlays() {
  for (auto& p : plays_) p->waitForFinished(30000);
  plays_.clear();
}

bool PulseDaemon::waitForSound(const QString& source, int timeoutMs) {
  const auto it = loudest_.find(source);
  if (it == loudest_.end()) return false;
  *it->second = 0.0f;
  QDeadlineTimer deadline(timeoutMs);
  while (*it->second < 0.1f) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(10);
  }
  return true;
}

void PulseDaemon::kill() {
  keepers_.clear();
  if (daemon_.state() == QProcess::NotRunning) return;
  // SIGKILL ends the daemon even while hang() has it stopped; SIGTERM would stay pending until it
  // went on.
  daemon_.kill();
  daemon_.waitForFinished(5000);
}

void PulseDaemon::hang(bool hung) {
  // Without a running process processId() is 0, and kill() on pid 0 would signal the test's own
  // process group.
  if (daemon_.state() != QProcess::Running) return;
  ::kill(pid_t(daemon_.processId()), hung ? SIGSTOP : SIGCONT);
}

}  // namespace nork::test
