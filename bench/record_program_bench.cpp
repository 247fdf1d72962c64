// What the whole program costs while it records a meeting with the system's
// sound: the real program on its own X server and sound server, recording
// the microphone and the output for a stretch, beside two ffmpeg captures of
// the same two sources coded the same way (AAC of the microphone, 16-bit PCM
// of the output), in the same run. Reported: the program's CPU over the two
// captures', quiet, and with stress-ng holding the same two cores.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include "child_run.h"
#include "meeting_sounds.h"
#include "program_desk.h"

namespace {

using nork::bench::Child;
using nork::bench::ProgramDesk;

constexpr double goalRatio = 0.5;

// How long both sides record; NORK_BENCH_RECORD_SECONDS changes it.
int recordSeconds() {
  return nork::bench::secondsFrom("NORK_BENCH_RECORD_SECONDS", 20);
}

QStringList envList(const QProcessEnvironment& env) {
  return env.toStringList();
}

void BM_RecordProgram(benchmark::State& state) {
  const bool stressed = state.range(0) != 0;
  state.SetLabel(stressed ? "beside stress-ng --cpu 2" : "quiet");
  // Stressed, the program, the captures and stress-ng share two cores.
  const QList<int> allowed = nork::bench::allowedCores();
  const QString pair = nork::bench::coreList(allowed.mid(0, 2));
  ProgramDesk desk;
  nork::bench::DeskSetup setup;
  setup.systemAudio = true;
  if (stressed) setup.cores = pair;
  if (!desk.start(setup)) return state.SkipWithError(desk.failure().toStdString().c_str());
  const QStringList env = envList(desk.env());

  // Something to hear on both sources for the whole run.
  const QString mic = desk.soundDir() + "/голос.wav";
  const QString out = desk.soundDir() + "/музика.wav";
  const double seconds = recordSeconds() + 60;
  if (!nork::bench::writeWav(mic, 44100, 1, nork::bench::voice(44100, seconds)) ||
      !nork::bench::writeWav(out, 48000, 2, nork::bench::chords(48000, seconds)))
    return state.SkipWithError("the sound files could not be written");
  Child playMic, playOut;
  if (!playMic.start({"paplay", "--device=mic", mic}, env) ||
      !playOut.start({"paplay", "--device=spk", out}, env))
    return state.SkipWithError("paplay did not start");
  const auto stopPlays = [&] {
    for (Child* p : {&playMic, &playOut}) {
      ::kill(p->pid(), SIGTERM);
      p->wait();
    }
  };
  QThread::sleep(10);  // the start-up settles

  desk.recordKey();
  if (!desk.waitForRecording(60000)) {
    stopPlays();
    return state.SkipWithError("the recording did not start");
  }
  QThread::sleep(2);

  Child stress;
  if (stressed && !stress.start({"taskset", "-c", pair, "stress-ng", "--cpu", "2", "--quiet"}, env)) {
    stopPlays();
    return state.SkipWithError("stress-ng did not start");
  }
  double ratio = 0, programPct = 0, ffmpegPct = 0, load = 0;
  for (auto _ : state) {
    QStringList pin;
    if (stressed) pin = {"taskset", "-c", pair};
    const QString length = QString::number(recordSeconds());
    Child micCapture, outCapture;
    const double before = nork::bench::processCpu(desk.pid());
    const auto threadsBefore = nork::bench::threadCpu(desk.pid());
    const bool started =
        micCapture.start(
            pin +
                QStringList{
                    "ffmpeg", "-nostdin", "-hide_banner", "-loglevel",  "error",
                    "-y",     "-f",       "pulse",        "-i",         "micsrc",
                    "-t",     length,     "-ac",          "1",          "-ar",
                    "44100",  "-c:a",     "aac",          "-aac_coder", "fast",
                    "-b:a",   "128k",     "-f",           "adts",       desk.soundDir() + "/мікрофон.aac"},
            env) &&
        outCapture.start(pin + QStringList{"ffmpeg",      "-nostdin", "-hide_banner",
                                           "-loglevel",   "error",    "-y",
                                           "-f",          "pulse",    "-i",
                                           "spk.monitor", "-t",       length,
                                           "-ac",         "2",        "-ar",
                                           "48000",       "-c:a",     "pcm_s16le",
                                           "-f",          "caf",      desk.soundDir() + "/система.caf"},
                         env);
    if (!started || !micCapture.wait() || !outCapture.wait() || micCapture.exitCode() != 0 ||
        outCapture.exitCode() != 0) {
      state.SkipWithError("ffmpeg did not capture");
      break;
    }
    const double wall = std::max(micCapture.wallSeconds(), outCapture.wallSeconds());
    const double program = nork::bench::processCpu(desk.pid()) - before;
    const double ffmpeg = micCapture.cpuSeconds() + outCapture.cpuSeconds();
    load = nork::bench::loadAverage();
    programPct = 100.0 * program / wall;
    ffmpegPct = 100.0 * ffmpeg / wall;
    ratio = ffmpeg > 0 ? program / ffmpeg : 0;
    state.SetIterationTime(program);
    std::printf(
        "BM_RecordProgram %-26s program %.2f %% of a core, two ffmpeg %.2f %%: %.2fx (goal <= %.1fx) %s, "
        "load average %.1f\n",
        stressed ? "beside stress-ng --cpu 2" : "quiet", programPct, ffmpegPct, ratio, goalRatio,
        ratio <= goalRatio ? "ok" : "ABOVE", load);
    nork::bench::printThreads(threadsBefore, nork::bench::threadCpu(desk.pid()), wall);
    std::fflush(stdout);
  }
  if (stressed) {
    ::kill(stress.pid(), SIGTERM);
    stress.wait();
  }
  if (!desk.stopRecording()) state.SkipWithError("the recording did not stop");
  stopPlays();
  state.counters["program_pct_core"] = programPct;
  state.counters["ffmpeg_pct_core"] = ffmpegPct;
  state.counters["ratio"] = ratio;
  state.counters["load"] = load;
}
BENCHMARK(BM_RecordProgram)
    ->ArgName("stressed")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
