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
#include "private_sound.h"

namespace {

using nork::bench::Child;

// The private sound server with a voice playing into its microphone, kept at
// low latency by a listener of its own as a real microphone is.
class VoiceServer {
 public:
  ~VoiceServer() { listener_.close(); }

  bool start() {
    QString failure;
    return sound_.start(failure, 120) && sound_.play() &&
           listener_.open("micsrc", 48000, 1, false, [](const float*, qint64) {});
  }

 private:
  nork::bench::PrivateSound sound_;
  nork::pulse::Capture listener_;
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
