/*
 * Makes, joins, measures, writes and reads back test audio. Samples lie interleaved throughout, so
 * a count of frames is multiplied by the channels wherever samples are touched.
 */
#include "audio_fixtures.h"

#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace nork::test {

double Pcm::rms(double from, double to) const {
  // Both ends are rounded to a frame and kept within the audio, the second never before the first.
  // A window past the end or turned round is therefore empty and gives 0 instead of a division by
  // zero.
  const qint64 first = std::clamp<qint64>(std::llround(from * rate), 0, frames());
  const qint64 last = std::clamp<qint64>(std::llround(to * rate), first, frames());
  if (last == first) return 0;
  double sum = 0;
  for (qint64 i = first * channels; i < last * channels; ++i)
    sum += double(samples[size_t(i)]) * samples[size_t(i)];
  return std::sqrt(sum / double((last - first) * channels));
}

Pcm silence(int rate, int channels, double seconds) {
  Pcm pcm{rate, channels, {}};
  pcm.samples.assign(size_t(std::llround(seconds * rate)) * size_t(channels), 0.0f);
  return pcm;
}

Pcm tone(int rate, int channels, double seconds, double hertz, double amplitude) {
  Pcm pcm = silence(rate, channels, seconds);
  for (qint64 f = 0; f < pcm.frames(); ++f) {
    const float v = float(amplitude * std::sin(2 * std::numbers::pi * hertz * double(f) / rate));
    for (int c = 0; c < channels; ++c) pcm.samples[size_t(f * channels + c)] = v;
  }
  return pcm;
}

Pcm operator+(Pcm a, const Pcm& b) {
  // Rate and channels stay those of a, so both parts must share them.
  a.samples.insert(a.samples.end(), b.samples.begin(), b.samples.end());
  return a;
}

void writeAudio(const QString& path, nork::ffmpeg::AudioFormat format, const Pcm& pcm) {
  QDir().mkpath(QFileInfo(path).path());
  nork::ffmpeg::AudioWriter writer;
  // A failed check leaves only this function; the caller runs on.
  ASSERT_TRUE(writer.open(path, format, pcm.rate, pcm.channels)) << path.toStdString();
  ASSERT_TRUE(writer.write(pcm.samples.data(), pcm.frames()));
  ASSERT_TRUE(writer.finish());
}

std::optional<Decoded> decodeAudio(const QString& path) {
  nork::ffmpeg::AudioReader reader;
  if (!reader.open(path)) return std::nullopt;
  Decoded out{reader.codecName(), Pcm{reader.rate(), reader.channels(), {}}};
  std::vector<float> block(size_t(4096) * size_t(reader.channels()));
  for (;;) {
    const qint64 n = reader.read(block.data(), 4096);
    // An error throws away what was decoded so far, so a caller never measures half a file.
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    out.pcm.samples.insert(out.pcm.samples.end(), block.begin(), block.begin() + n * reader.channels());
  }
  return out;
}

QByteArray readBytes(const QString& path) {
  QFile file(path);
  // A file that can't be opened looks the same as an empty one.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace nork::test
