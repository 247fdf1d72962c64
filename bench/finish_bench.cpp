// Finishing a one-hour call: 60 one-minute microphone chunks joined and mixed
// with a one-hour system track into the recording's M4A file.
//
// The same work done by the FFmpeg command line, for comparison (run in the
// folder "source" of the fixture):
//   ffmpeg -y -i "concat:$(ls *.p*.aac | paste -sd '|')" -i *.sys.caf
//     -filter_complex "[1:a]adelay=1500:all=1[s];[0:a][s]amix=inputs=2:normalize=0:duration=longest"
//     -c:a aac -b:a 128k out.m4a
// (one command line)
#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include <unistd.h>

#include "child_run.h"
#include "core/globals.h"
#include "platform/ffmpeg/audio_file.h"
#include "recorder/audio_finish.h"

namespace {

using nork::ffmpeg::AudioFormat;
using nork::ffmpeg::AudioWriter;

constexpr double kOffset = 1.5;  // the system track began 1.5 s after the microphone
const QString kBase = QStringLiteral("20260307 101500-Nork");

// A deterministic hiss, so that the encoder has real detail to work on.
class Noise {
 public:
  float next() {
    state_ = state_ * 1664525u + 1013904223u;
    return float(int32_t(state_)) / 2147483648.0f;
  }

 private:
  uint32_t state_ = 12345;
};

// Writes `seconds` of a signal, one second at a time.
bool writeSignal(const QString& path, AudioFormat format, int rate, int channels, int bitRate, double from,
                 double seconds, Noise& noise) {
  AudioWriter writer;
  if (!writer.open(path, format, rate, channels, bitRate)) return false;
  std::vector<float> block(size_t(rate) * size_t(channels));
  const double twoPi = 2 * M_PI;
  for (int s = 0; s < int(seconds); ++s) {
    for (int i = 0; i < rate; ++i) {
      const double t = from + s + double(i) / rate;
      for (int c = 0; c < channels; ++c) {
        float v;
        if (channels == 1)  // a voice: a low tone that swells and fades a few times a second
          v = float(0.25 * std::sin(twoPi * 180 * t) * (0.55 + 0.45 * std::sin(twoPi * 3.1 * t)) +
                    0.08 * std::sin(twoPi * 900 * t));
        else  // the far side and some music
          v = float(0.2 * std::sin(twoPi * (330 + 20 * c) * t) +
                    0.1 * std::sin(twoPi * 1250 * t) * (0.5 + 0.5 * std::sin(twoPi * 0.7 * t)));
        block[size_t(i) * size_t(channels) + size_t(c)] = v + 0.03f * noise.next();
      }
    }
    if (!writer.write(block.data(), rate)) return false;
  }
  return writer.finish();
}

// The material of a killed one-hour recording, made once: under
// $NORK_BENCH_DIR/finish-<minutes>min when set (a complete earlier one is
// used as it is), else in a temporary folder.
class CallFixture {
 public:
  explicit CallFixture(int minutes) : minutes_(minutes) {
    const QString base = qEnvironmentVariable("NORK_BENCH_DIR");
    if (base.isEmpty()) {
      temp_ = std::make_unique<QTemporaryDir>();
      root_ = temp_->path();
    } else {
      root_ = QDir(base).absoluteFilePath(QStringLiteral("finish-%1min").arg(minutes));
    }
    QDir().mkpath(source());
    use();
    QDir().mkpath(tmp());
    const QString done = root_ + "/.made-1";
    if (!QFile::exists(done)) {
      ok_ = make();
      if (ok_) {
        QFile f(done);
        ok_ = f.open(QIODevice::WriteOnly);
      }
    }
  }

  bool ok() const { return ok_; }
  QString source() const { return root_ + "/source"; }
  QString tmp() const { return nork::globals().audioDir + "/tmp"; }

  void use() const {
    nork::StartInput in;
    in.env = {{"NORK_HOME", root_}, {"NORK_WORKSPACE", "kalyn"}};
    in.realHome = root_;
    nork::installGlobals(nork::computeGlobals(in));
  }

  // Puts the material into the recorder's folder as a killed run leaves it;
  // links, so that every run starts from the same bytes at no cost.
  QStringList lay() const {
    QStringList chunks;
    for (int n = 1; n <= minutes_; ++n) {
      const QString name = chunkName(n);
      link(name);
      chunks << tmp() + "/" + name;
    }
    link(kBase + ".sys.caf");
    return chunks;
  }

  // Clears what a run made.
  void clear() const {
    QDir(tmp()).removeRecursively();
    QFile::remove(nork::globals().audioDir + "/" + kBase + ".m4a");
    QFile::remove(nork::globals().audioDir + "/" + kBase + ".aac");
    QDir().mkpath(tmp());
  }

 private:
  static QString chunkName(int n) { return kBase + QString::asprintf(".p%03d.aac", n); }

  void link(const QString& name) const {
    const QString to = tmp() + "/" + name;
    QFile::remove(to);
    if (::link(QFile::encodeName(source() + "/" + name).constData(), QFile::encodeName(to).constData()) != 0)
      QFile::copy(source() + "/" + name, to);
  }

  bool make() const {
    Noise voice, far;
    for (int n = 1; n <= minutes_; ++n) {
      // Every chunk is a file of its own, as the recorder writes them.
      if (!writeSignal(source() + "/" + chunkName(n), AudioFormat::Adts, 44100, 1, 128000, 60.0 * (n - 1), 60,
                       voice))
        return false;
    }
    return writeSignal(source() + "/" + kBase + ".sys.caf", AudioFormat::Caf16, 48000, 2, 0, 0,
                       60.0 * minutes_, far);
  }

  int minutes_;
  std::unique_ptr<QTemporaryDir> temp_;
  QString root_;
  bool ok_ = true;
};

// One fixture per length for the whole run: making an hour of audio takes a while.
CallFixture& fixtureOf(int minutes) {
  static std::map<int, std::unique_ptr<CallFixture>> made;
  auto& f = made[minutes];
  if (!f) f = std::make_unique<CallFixture>(minutes);
  return *f;
}

void BM_Finish(benchmark::State& state, int minutes) {
  CallFixture& fixture = fixtureOf(minutes);
  if (!fixture.ok()) {
    state.SkipWithError("could not make the recording's material");
    return;
  }
  fixture.use();
  for (auto _ : state) {
    state.PauseTiming();
    fixture.clear();
    const QStringList chunks = fixture.lay();
    state.ResumeTiming();
    const auto name = nork::AudioFinish::finish(chunks, kBase, fixture.tmp(), true, kOffset);
    if (!name || *name != kBase + ".m4a") state.SkipWithError("the recording was not mixed");
  }
  fixture.clear();
}

// The same join and mix by the FFmpeg command line (the comment at the top),
// its wall time beside the program's.
void BM_FinishFfmpegFloor(benchmark::State& state, int minutes) {
  CallFixture& fixture = fixtureOf(minutes);
  if (!fixture.ok()) {
    state.SkipWithError("could not make the recording's material");
    return;
  }
  fixture.use();
  QStringList chunks;
  for (int n = 1; n <= minutes; ++n)
    chunks << fixture.source() + "/" + kBase + QString::asprintf(".p%03d.aac", n);
  QTemporaryDir out;
  for (auto _ : state) {
    nork::bench::Child ffmpeg;
    const QString delay = QString::number(int(kOffset * 1000));
    if (!ffmpeg.start(
            {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-i",
             "concat:" + chunks.join('|'), "-i", fixture.source() + "/" + kBase + ".sys.caf",
             "-filter_complex",
             "[1:a]adelay=" + delay + ":all=1[s];[0:a][s]amix=inputs=2:normalize=0:duration=longest", "-c:a",
             "aac", "-b:a", "128k", out.filePath("out.m4a")}) ||
        !ffmpeg.wait() || ffmpeg.exitCode() != 0) {
      state.SkipWithError("ffmpeg did not mix");
      break;
    }
  }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Finish, 60min, 60)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_FinishFfmpegFloor, 60min, 60)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
