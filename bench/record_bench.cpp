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
#include "private_sound.h"
#include "recorder/recorder.h"

namespace {

using nork::bench::Child;
using nork::bench::ownCpuSeconds;
using nork::bench::PrivateSound;

// How long each side records; NORK_BENCH_RECORD_SECONDS shortens it for a quick look.
int recordSeconds() {
  const int asked = qEnvironmentVariableIntValue("NORK_BENCH_RECORD_SECONDS");
  return asked > 0 ? asked : 20;
}

PrivateSound* sound(benchmark::State& state) {
  static std::unique_ptr<PrivateSound> made;
  static QString failure;
  if (!made && failure.isEmpty()) {
    made = std::make_unique<PrivateSound>();
    if (!made->start(failure, recordSeconds() + 15)) made.reset();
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
