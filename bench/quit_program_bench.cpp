// How long the real program takes to end when the user quits during a
// recording: Ctrl+Q on the main window answered "Зупинити й вийти", and a
// SIGTERM (a logout), during a microphone-only recording and during a call
// recording whose system track is mixed in at the stop; quiet, and with
// stress-ng holding the two cores the program runs on. Reported: from the
// answer's key (or the signal) to the process's end, and whether the
// recording was filed then or left for the next start.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <cstdio>

#include "child_run.h"
#include "meeting_sounds.h"
#include "program_desk.h"

namespace {

using nork::bench::Child;
using nork::bench::ProgramDesk;

constexpr qint64 goalMs = 2000;

void BM_QuitProgram(benchmark::State& state) {
  const bool bySignal = state.range(0) != 0;
  const bool call = state.range(1) != 0;
  const bool stressed = state.range(2) != 0;
  const QString label = QString("%1, %2, %3")
                            .arg(bySignal ? "SIGTERM" : "Ctrl+Q, \"Зупинити й вийти\"",
                                 call ? "call recording" : "microphone recording",
                                 stressed ? "beside stress-ng --cpu 2" : "quiet");
  state.SetLabel(label.toStdString());
  const QString pair = nork::bench::coreList(nork::bench::allowedCores().mid(0, 2));
  ProgramDesk desk;
  nork::bench::DeskSetup setup;
  setup.systemAudio = call;
  if (stressed) setup.cores = pair;
  if (!desk.start(setup)) return state.SkipWithError(desk.failure().toStdString().c_str());
  const QStringList env = desk.env().toStringList();

  // A meeting to hear on both sources.
  const QString mic = desk.soundDir() + "/голос.wav";
  const QString out = desk.soundDir() + "/музика.wav";
  const int seconds = nork::bench::secondsFrom("NORK_BENCH_RECORD_SECONDS", 30);
  if (!nork::bench::writeWav(mic, 44100, 1, nork::bench::voice(44100, seconds + 60)) ||
      !nork::bench::writeWav(out, 48000, 2, nork::bench::chords(48000, seconds + 60)))
    return state.SkipWithError("the sound files could not be written");
  Child playMic, playOut, stress;
  if (!playMic.start({"paplay", "--device=mic", mic}, env) ||
      !playOut.start({"paplay", "--device=spk", out}, env))
    return state.SkipWithError("paplay did not start");
  const auto stopChildren = [&] {
    for (Child* p : {&playMic, &playOut, &stress})
      if (p->pid() > 0) {
        ::kill(p->pid(), SIGTERM);
        p->wait();
      }
  };
  QThread::sleep(5);  // the start-up settles

  desk.recordKey();
  if (!desk.waitForRecording(60000)) {
    stopChildren();
    return state.SkipWithError("the recording did not start");
  }
  if (stressed && !stress.start({"taskset", "-c", pair, "stress-ng", "--cpu", "2", "--quiet"}, env)) {
    stopChildren();
    return state.SkipWithError("stress-ng did not start");
  }
  QThread::sleep(seconds);

  for (auto _ : state) {
    QElapsedTimer ending;
    if (bySignal) {
      ending.start();
      ::kill(pid_t(desk.pid()), SIGTERM);
    } else {
      if (!desk.keysTo("Nork", {"ctrl+q"})) {
        state.SkipWithError("the main window could not be given the keys");
        break;
      }
      // The question is up by now, its default "Лишитись"; a keyboard user
      // moves to "Зупинити й вийти" and presses it.
      QThread::sleep(2);
      if (!desk.keysTo("Nork", {"shift+Tab"})) {
        state.SkipWithError("the question could not be given the keys");
        break;
      }
      ending.start();
      desk.keys({"space"});
    }
    const int code = desk.waitForEnd(60000);
    const qint64 took = ending.elapsed();
    const bool now = desk.filedRecordings() > 0;
    state.SetIterationTime(double(took) / 1000.0);
    state.counters["ms"] = double(took);
    state.counters["filed_at_quit"] = now ? 1 : 0;
    std::printf(
        "BM_QuitProgram %-70s ended %lld ms after the %s (goal < %lld ms) %s, exit %d, the recording %s, "
        "load average %.1f\n",
        label.toUtf8().constData(), took, bySignal ? "signal" : "answer", goalMs,
        code >= 0 && took < goalMs ? "ok" : "ABOVE", code, now ? "filed" : "left for the next start",
        nork::bench::loadAverage());
    std::fflush(stdout);
    if (code < 0) state.SkipWithError("the program did not end cleanly within 60 s");
  }
  stopChildren();
}
BENCHMARK(BM_QuitProgram)
    ->ArgNames({"signal", "call", "stressed"})
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
