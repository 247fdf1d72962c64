// An M4A file coded in pieces on several threads must play as the file one
// encoder makes: every frame in its place, nothing doubled or lost at the
// seams, and no more coding noise there than anywhere else.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/ffmpeg/audio_file.h"
#include "support/audio_fixtures.h"
#include "support/temp_home.h"

using namespace nork;
using namespace nork::test;

namespace {

// Two gliding tones, one a channel, whose phase tells every frame from its
// neighbours, with a slow swell so that the encoder's rate control has work.
Pcm glide(int rate, double seconds) {
  Pcm pcm = silence(rate, 2, seconds);
  for (qint64 f = 0; f < pcm.frames(); ++f) {
    const double t = double(f) / rate;
    const double swell = 0.6 + 0.4 * std::sin(2 * std::numbers::pi * 0.5 * t);
    pcm.samples[size_t(f * 2)] = float(0.3 * swell * std::sin(2 * std::numbers::pi * (300 + 40 * t) * t));
    pcm.samples[size_t(f * 2 + 1)] = float(0.2 * std::sin(2 * std::numbers::pi * (900 - 25 * t) * t));
  }
  return pcm;
}

std::optional<Pcm> coded(const QString& path, const Pcm& source, int threads, qint64 pieceFrames) {
  ffmpeg::AudioWriter writer;
  writer.setThreads(threads, pieceFrames);
  if (!writer.open(path, ffmpeg::AudioFormat::M4a, source.rate, source.channels)) return std::nullopt;
  // Written in uneven blocks, as a mix hands them over.
  for (qint64 at = 0, step = 3001; at < source.frames(); at += step, step = step * 7 % 20011 + 1) {
    const qint64 n = std::min(step, source.frames() - at);
    if (!writer.write(source.samples.data() + at * source.channels, n)) return std::nullopt;
  }
  if (!writer.finish()) return std::nullopt;
  const auto decoded = decodeAudio(path);
  if (!decoded) return std::nullopt;
  return decoded->pcm;
}

// The loudest coding error over any 10 ms of the file, its two ends aside,
// where the encoder's start and end make their own noise.
double worstError(const Pcm& decoded, const Pcm& source) {
  const qint64 window = source.rate / 100;
  const qint64 end = std::min(decoded.frames(), source.frames()) - 4096;
  double worst = 0;
  for (qint64 from = 4096; from + window <= end; from += window) {
    double sum = 0;
    for (qint64 i = from * 2; i < (from + window) * 2; ++i) {
      const double d = double(decoded.samples[size_t(i)]) - source.samples[size_t(i)];
      sum += d * d;
    }
    worst = std::max(worst, std::sqrt(sum / double(window * 2)));
  }
  return worst;
}

TEST(AudioPieces, CodedInPiecesPlaysAsOneEncodersFile) {
  TempHome home;
  struct Case {
    const char* name;
    double seconds;
    int threads;
    qint64 pieceFrames;
  };
  const std::vector<Case> cases{
      {"one-second pieces and a short last one", 10.3, 4, 44100},
      {"pieces shorter than an encoder's run-up", 2.0, 3, 4096},
      {"a stream shorter than one piece", 3.0, 8, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pcm source = glide(44100, c.seconds);
    const auto one = coded(home.file("one.m4a"), source, 1, 0);
    const auto pieces = coded(home.file("pieces.m4a"), source, c.threads, c.pieceFrames);
    ASSERT_TRUE(one && pieces);
    // Both end on the same whole encoder frame.
    EXPECT_GE(one->frames(), source.frames());
    EXPECT_EQ(pieces->frames(), one->frames());
    const double single = worstError(*one, source);
    const double inPieces = worstError(*pieces, source);
    // A frame out of place would leave an error near the signal's own level.
    EXPECT_LT(single, 0.06);
    EXPECT_LT(inPieces, single * 1.5 + 0.005);
  }
}

// The live microphone is coded with the encoder's quick search: another
// coding of the same sound, as faithful as the default one's.
TEST(AudioPieces, QuickCodingGivesTheSameSoundForLessSearch) {
  TempHome home;
  const Pcm source = glide(44100, 4.0);
  const auto codedAs = [&](const QString& name, bool quick) -> std::optional<Pcm> {
    ffmpeg::AudioWriter writer;
    writer.setQuick(quick);
    const QString path = home.file(name);
    if (!writer.open(path, ffmpeg::AudioFormat::Adts, source.rate, source.channels, 128000) ||
        !writer.write(source.samples.data(), source.frames()) || !writer.finish())
      return std::nullopt;
    const auto decoded = decodeAudio(path);
    return decoded ? std::optional<Pcm>(decoded->pcm) : std::nullopt;
  };
  const auto plain = codedAs("звичайний.aac", false);
  const auto quick = codedAs("швидкий.aac", true);
  ASSERT_TRUE(plain && quick);
  EXPECT_EQ(quick->frames(), plain->frames());
  EXPECT_NE(quick->samples, plain->samples);  // the option reached the encoder
  EXPECT_LT(worstError(*quick, source), std::max(0.06, worstError(*plain, source) * 1.5));
}

}  // namespace
