#pragma once

// A private PulseAudio daemon for the benchmarks, never the machine's own.

#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <memory>
#include <utility>
#include <vector>

#include "child_run.h"
#include "meeting_sounds.h"

namespace nork::bench {

// The daemon the tests use: two null sinks, "spk" the default output and
// "mic" behind the default source "micsrc". Clients of this process and the
// programs it starts reach it through PULSE_SERVER while it lives.
class PrivateSound {
 public:
  PrivateSound() : dir_(QDir::tempPath() + "/nork-bench-pulse-XXXXXX") {}
  ~PrivateSound() {
    stopPlays();
    if (daemon_) {
      ::kill(daemonPid_, SIGTERM);
      daemon_->wait();
    }
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }

  // The daemon and its devices, and `seconds` of a meeting to play into them.
  bool start(QString& failure, double seconds) {
    const QString socket = dir_.path() + "/sock";
    QDir().mkpath(dir_.path() + "/runtime");
    set("PULSE_SERVER", ("unix:" + socket).toUtf8());
    set("PULSE_RUNTIME_PATH", (dir_.path() + "/runtime").toUtf8());
    set("PULSE_COOKIE", (dir_.path() + "/cookie").toUtf8());
    daemon_ = std::make_unique<Child>();
    if (!daemon_->start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-L",
                         "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
                         "module-null-sink sink_name=spk", "-L", "module-null-sink sink_name=mic"},
                        env())) {
      failure = "pulseaudio did not start";
      daemon_.reset();
      return false;
    }
    daemonPid_ = daemon_->pid();
    QDeadlineTimer deadline(30000);
    while (!pactl({"info"})) {
      if (deadline.hasExpired()) {
        failure = "pulseaudio does not answer";
        return false;
      }
      QThread::msleep(50);
    }
    if (!pactl({"load-module", "module-remap-source", "master=mic.monitor", "source_name=micsrc"}) ||
        !pactl({"set-default-source", "micsrc"}) || !pactl({"set-default-sink", "spk"})) {
      failure = "pactl could not set up the devices";
      return false;
    }
    mic_ = dir_.path() + "/голос.wav";
    out_ = dir_.path() + "/музика.wav";
    if (!writeWav(mic_, 44100, 1, voice(44100, seconds)) ||
        !writeWav(out_, 48000, 2, chords(48000, seconds))) {
      failure = "the sound files could not be written";
      return false;
    }
    return true;
  }

  // Plays the voice into the microphone and the chords into the output, and
  // returns once the server has both streams.
  bool play() {
    stopPlays();
    for (const auto& [sink, file] : {std::pair{QString("mic"), mic_}, std::pair{QString("spk"), out_}}) {
      auto p = std::make_unique<Child>();
      if (!p->start({"paplay", "--device=" + sink, file}, env())) return false;
      plays_.push_back(std::move(p));
    }
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
      Child list;
      if (list.start({"pactl", "list", "short", "sink-inputs"}, env()) && list.wait() &&
          list.output().count('\n') >= 2)
        return true;
      QThread::msleep(20);
    }
    return false;
  }

  void stopPlays() {
    for (auto& p : plays_) {
      ::kill(p->pid(), SIGTERM);
      p->wait();
    }
    plays_.clear();
  }

  QStringList env() const {
    return {"HOME=" + dir_.path(), "XDG_CONFIG_HOME=" + dir_.path() + "/config",
            "XDG_RUNTIME_DIR=" + dir_.path() + "/runtime"};
  }
  QString dir() const { return dir_.path(); }

 private:
  bool pactl(const QStringList& args) {
    Child p;
    return p.start(QStringList{"pactl"} + args, env()) && p.wait() && p.exitCode() == 0;
  }
  void set(const char* name, const QByteArray& value) {
    saved_.push_back({name, qgetenv(name)});
    qputenv(name, value);
  }

  QTemporaryDir dir_;
  std::unique_ptr<Child> daemon_;
  pid_t daemonPid_ = -1;
  std::vector<std::unique_ptr<Child>> plays_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
  QString mic_, out_;
};

}  // namespace nork::bench
