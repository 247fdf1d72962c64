#pragma once
// Audio made and measured at test time through the program's own FFmpeg layer:
// tones and silence written as ADTS chunks, CAF system tracks or M4A files, and
// decoded results measured by duration and windowed RMS.

#include <QtCore/QString>
#include <optional>
#include <vector>

#include "platform/ffmpeg/audio_file.h"

namespace nork::test {

// Interleaved float frames.
struct Pcm {
  int rate = 44100;
  int channels = 1;
  std::vector<float> samples;

  qint64 frames() const { return qint64(samples.size()) / channels; }
  double seconds() const { return double(frames()) / rate; }
  // RMS over every channel of the frames in [from, to) seconds.
  double rms(double from, double to) const;
};

Pcm silence(int rate, int channels, double seconds);
// A sine of `amplitude` (peak) on every channel.
Pcm tone(int rate, int channels, double seconds, double hertz, double amplitude);
Pcm operator+(Pcm a, const Pcm& b);  // b after a

// Fails the current test when the file cannot be written.
void writeAudio(const QString& path, nork::ffmpeg::AudioFormat format, const Pcm& pcm);

struct Decoded {
  QString codec;
  Pcm pcm;  // at the file's own rate and channel count
};
std::optional<Decoded> decodeAudio(const QString& path);

QByteArray readBytes(const QString& path);

}  // namespace nork::test
