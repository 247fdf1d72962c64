// The dictation microphone from a key press: how soon the first samples come,
// and how much shorter than the hold the clip is. A private PulseAudio daemon
// stands in for the machine's: a voice played into a null sink whose monitor is
// the default source, kept at low latency by a listener of its own as a real
// microphone is; the connection is made once before the presses, as the bar's
// start makes it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

#include "child_run.h"
#include "flow/flow_mic.h"
#include "meeting_sounds.h"
#include "platform/pulse/pulse_capture.h"

namespace {

using nork::bench::Child;

class VoiceServer {
 public:
  VoiceServer() : dir_(QDir::tempPath() + "/nork-bench-mic-XXXXXX") {}
  ~VoiceServer() {
    listener_.close();
    for (auto* p : {play_.get(), daemon_.get()}) {
      if (!p) continue;
      ::kill(p->pid(), SIGTERM);
      p->wait();
    }
    for (const auto& [name, value] : saved_) {
      if (value.isNull())
        qunsetenv(name);
      else
        qputenv(name, value);
    }
  }

  bool start() {
    const QString socket = dir_.path() + "/sock";
    QDir().mkpath(dir_.path() + "/runtime");
    set("PULSE_SERVER", ("unix:" + socket).toUtf8());
    set("PULSE_RUNTIME_PATH", (dir_.path() + "/runtime").toUtf8());
    set("PULSE_COOKIE", (dir_.path() + "/cookie").toUtf8());
    daemon_ = std::make_unique<Child>();
    if (!daemon_->start({"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit", "-L",
                         "module-native-protocol-unix socket=" + socket + " auth-anonymous=1", "-L",
                         "module-null-sink sink_name=mic"},
                        env())) {
      daemon_.reset();
      return false;
    }
    QDeadlineTimer deadline(30000);
    while (!pactl({"info"})) {
      if (deadline.hasExpired()) return false;
      QThread::msleep(50);
    }
    if (!pactl({"load-module", "module-remap-source", "master=mic.monitor", "source_name=micsrc"}) ||
        !pactl({"set-default-source", "micsrc"}))
      return false;
    const QString wav = dir_.path() + "/голос.wav";
    if (!nork::bench::writeWav(wav, 48000, 1, nork::bench::voice(48000, 120))) return false;
    play_ = std::make_unique<Child>();
    if (!play_->start({"paplay", "--device=mic", wav}, env())) return false;
    return listener_.open("micsrc", 48000, 1, false, [](const float*, qint64) {});
  }

 private:
  QStringList env() const {
    return {"HOME=" + dir_.path(), "XDG_CONFIG_HOME=" + dir_.path() + "/config",
            "XDG_RUNTIME_DIR=" + dir_.path() + "/runtime"};
  }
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
  std::unique_ptr<Child> play_;
  nork::pulse::Capture listener_;
  std::vector<std::pair<const char*, QByteArray>> saved_;
};

// Runs the event loop until `done` holds or `ms` pass, looking every millisecond.
template <typename Done>
bool spinUntil(Done done, int ms) {
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    QThread::usleep(200);
  }
  return true;
}

void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// One press per iteration, held for a second: the time is the press's own
// call, first_sample_ms when the first samples were in hand, clip_short_ms how
// much of the hold the clip lacks.
void BM_DictationPress(benchmark::State& state) {
  VoiceServer server;
  if (!server.start()) {
    state.SkipWithError("pulseaudio did not start");
    return;
  }
  nork::FlowMic mic;
  mic.connect();
  if (!spinUntil([&] { return mic.connected(); }, 30000)) {
    state.SkipWithError("the microphone did not connect");
    return;
  }
  // One press first, untimed: the voice reaches the server a moment after it starts.
  mic.start();
  if (!spinUntil([&] { return mic.frames().size() >= nork::FlowMic::rate / 2; }, 30000)) {
    state.SkipWithError("no samples came");
    return;
  }
  mic.stop();
  std::vector<double> first, shortBy;
  for (auto _ : state) {
    QElapsedTimer held;
    held.start();
    mic.start();
    state.SetIterationTime(double(held.nsecsElapsed()) / 1e9);
    if (!spinUntil([&] { return !mic.frames().isEmpty(); }, 30000)) {
      state.SkipWithError("no samples came");
      break;
    }
    first.push_back(double(held.nsecsElapsed()) / 1e6);
    spin(1000);
    mic.stop();
    const double hold = double(held.nsecsElapsed()) / 1e6;
    shortBy.push_back(hold - double(mic.frames().size()) * 1000.0 / nork::FlowMic::rate);
  }
  const auto median = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  state.counters["first_sample_ms"] = median(first);
  state.counters["first_sample_max_ms"] = first.empty() ? 0 : *std::max_element(first.begin(), first.end());
  state.counters["clip_short_ms"] = median(shortBy);
  state.counters["clip_short_max_ms"] =
      shortBy.empty() ? 0 : *std::max_element(shortBy.begin(), shortBy.end());
}
BENCHMARK(BM_DictationPress)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace
