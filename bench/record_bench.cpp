// What recording costs in CPU: the microphone and the system audio for the
// same stretch of time, once through the recorder and once through two ffmpeg
// captures of the same sources to AAC. Everything runs on a private PulseAudio
// daemon with null sinks, never on the machine's own sound server.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cmath>
#include <csignal>
#include <memory>
#include <numbers>
#include <vector>

#include "child_run.h"
#include "core/globals.h"
#include "meeting_sounds.h"
#include "platform/ffmpeg/audio_file.h"
#include "recorder/recorder.h"

namespace {

using nork::bench::Child;
using nork::bench::chords;
using nork::bench::ownCpuSeconds;
using nork::bench::voice;
using nork::bench::writeWav;

// How long each side records; NORK_BENCH_RECORD_SECONDS shortens it for a quick look.
int recordSeconds() {
  const int asked = qEnvironmentVariableIntValue("NORK_BENCH_RECORD_SECONDS");
  return asked > 0 ? asked : 20;
}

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

  bool start(QString& failure) {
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
    const double seconds = recordSeconds() + 15;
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

PrivateSound* sound(benchmark::State& state) {
  static std::unique_ptr<PrivateSound> made;
  static QString failure;
  if (!made && failure.isEmpty()) {
    made = std::make_unique<PrivateSound>();
    if (!made->start(failure)) made.reset();
  }
  if (!made) state.SkipWithError(failure.toStdString().c_str());
  return made.get();
}

// Runs the event loop for that long without waking it otherwise: the
// recorder's own timers and callbacks are all that runs.
void spin(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A home of its own for the recorder's chunks.
struct RecordHome {
  QTemporaryDir dir;
  RecordHome() {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path() + "/config"));
    nork::StartInput in;
    in.env = {{"NORK_HOME", dir.path()}, {"NORK_WORKSPACE", "kalyn"}};
    in.realHome = dir.path();
    nork::installGlobals(nork::computeGlobals(in));
  }
};

// The recorder with the real microphone writer and system-audio capture.
void BM_RecordCpu(benchmark::State& state) {
  PrivateSound* pulse = sound(state);
  if (!pulse) return;
  RecordHome home;
  double recordCpu = 0, finishCpu = 0;
  for (auto _ : state) {
    if (!pulse->play()) {
      state.SkipWithError("the sound did not start");
      break;
    }
    nork::RecorderSeams seams = nork::realRecorderSeams();
    seams.play = {};  // would sound on the output recorded
    seams.badge = {};
    seams.keepAwake = {};
    seams.watchWake = {};
    seams.offerTitle = {};
    nork::Recorder r(seams);
    r.forceSys = true;
    const double before = ownCpuSeconds();
    r.toggle();
    QDeadlineTimer starting(30000);
    while (!r.started() && !starting.hasExpired()) spin(10);
    if (!r.started()) {
      state.SkipWithError("the recorder did not start");
      break;
    }
    spin(recordSeconds() * 1000);
    const std::optional<nork::Recorder::Halted> halted = r.halt();
    const double recorded = ownCpuSeconds();
    recordCpu += recorded - before;
    state.SetIterationTime(recorded - before);
    if (!halted || !halted->audible || QFileInfo(halted->chunks.value(0)).size() == 0) {
      state.SkipWithError("nothing was recorded");
      break;
    }
    const auto finished = nork::Recorder::finish(*halted, nork::Recorder::tmpDir());
    finishCpu += ownCpuSeconds() - recorded;
    if (!finished) state.SkipWithError("the recording could not be finished");
    pulse->stopPlays();
  }
  state.counters["record_cpu_s"] = benchmark::Counter(recordCpu, benchmark::Counter::kAvgIterations);
  state.counters["finish_cpu_s"] = benchmark::Counter(finishCpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RecordCpu)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// The same two sources captured by ffmpeg for the same time, each to AAC.
void BM_FfmpegCaptureFloor(benchmark::State& state) {
  PrivateSound* pulse = sound(state);
  if (!pulse) return;
  double cpu = 0;
  for (auto _ : state) {
    if (!pulse->play()) {
      state.SkipWithError("the sound did not start");
      break;
    }
    Child mic, out;
    const auto capture = [&](Child& c, const QString& source, const QString& file) {
      return c.start(
          {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "pulse", "-i", source,
           "-t", QString::number(recordSeconds()), "-c:a", "aac", pulse->dir() + "/" + file},
          pulse->env());
    };
    if (!capture(mic, "micsrc", "мікрофон.m4a") || !capture(out, "spk.monitor", "система.m4a") ||
        !mic.wait() || !out.wait() || mic.exitCode() != 0 || out.exitCode() != 0) {
      state.SkipWithError("ffmpeg did not capture");
      break;
    }
    cpu += mic.cpuSeconds() + out.cpuSeconds();
    state.SetIterationTime(mic.cpuSeconds() + out.cpuSeconds());
    pulse->stopPlays();
  }
  state.counters["record_cpu_s"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FfmpegCaptureFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
