/*
 * Computes test sound sample by sample from sine sums and a noise generator with a fixed seed, so
 * equal arguments give equal samples. The two generators keep no state between calls, and their
 * float output goes to writeWav() with the matching channel count.
 */
#include "meeting_sounds.h"

#include <QtGlobal>
#include <cmath>
#include <numbers>

#include "platform/ffmpeg/audio_file.h"

namespace nork::bench {

std::vector<float> voice(int rate, double seconds) {
  std::vector<float> out(size_t(seconds * rate));
  quint32 noise = 1;
  for (size_t i = 0; i < out.size(); ++i) {
    const double t = double(i) / rate;
    const double pitch = 140 + 25 * std::sin(2 * std::numbers::pi * 0.7 * t);
    double v = 0;
    // Overtones stop below 3500 Hz, so their number follows the pitch: 24 at 140 Hz, 30 at 115 Hz.
    for (int k = 1; k * pitch < 3500; ++k) v += std::sin(2 * std::numbers::pi * k * pitch * t) / k;
    const double syllable = 0.5 + 0.5 * std::sin(2 * std::numbers::pi * 4 * t);
    noise = noise * 1664525u + 1013904223u;
    out[i] = float(0.15 * syllable * v + 0.01 * (double(noise) / 4294967296.0 - 0.5));
  }
  return out;
}

std::vector<float> chords(int rate, double seconds) {
  static constexpr double roots[] = {220.0, 246.9, 196.0, 261.6};
  std::vector<float> out(size_t(seconds * rate) * 2);
  quint32 noise = 7;
  for (size_t f = 0; f < out.size() / 2; ++f) {
    const double t = double(f) / rate;
    // A new chord each second, round four roots: t = 5.2 takes index 1, 246.9 Hz.
    const double root = roots[size_t(t) % 4];
    double v = 0;
    for (const double ratio : {1.0, 1.26, 1.5, 2.0}) v += std::sin(2 * std::numbers::pi * root * ratio * t);
    noise = noise * 1664525u + 1013904223u;
    const float s = float(0.1 * v + 0.02 * (double(noise) / 4294967296.0 - 0.5));
    out[2 * f] = s;
    out[2 * f + 1] = s * 0.8f;
  }
  return out;
}

bool writeWav(const QString& path, int rate, int channels, const std::vector<float>& samples) {
  nork::ffmpeg::AudioWriter writer;
  // The writer counts frames, not samples: 96000 stereo samples are 48000 frames. The first step
  // to fail ends the chain with false.
  return writer.open(path, nork::ffmpeg::AudioFormat::Wav16, rate, channels) &&
         writer.write(samples.data(), qint64(samples.size()) / channels) && writer.finish();
}

}  // namespace nork::bench
