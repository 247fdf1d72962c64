#include "library/import.h"

#include <QThreadPool>
#include <algorithm>
#include <array>
#include <vector>

#include "core/constants.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "core/json_codec.h"
#include "platform/ffmpeg/audio_file.h"

namespace nork {

namespace {

// The rates the AAC encoder takes; anything else is resampled.
constexpr std::array kAacRates{96000, 88200, 64000, 48000, 44100, 32000,
                               24000, 22050, 16000, 12000, 11025, 8000};
constexpr qint64 kChunkFrames = 4096;

}  // namespace

bool isDocumentExtension(const QString& ext) {
  return ext == QLatin1String("pdf") || textExts.contains(ext) || wordExts.contains(ext);
}

QString importTempFile() {
  return globals().audioDir + QStringLiteral("/.import-") + newId() + QStringLiteral(".m4a");
}

bool copyAudio(const QString& from, const QString& to) {
  return detail::copyFileData(from, to);
}

bool exportAudio(const QString& from, const QString& to) {
  ffmpeg::AudioReader reader;
  if (!reader.open(from)) return false;
  const int sourceRate = reader.sourceRate();
  const int rate =
      std::find(kAacRates.begin(), kAacRates.end(), sourceRate) != kAacRates.end() ? sourceRate : 48000;
  // More than two channels mix down to one, so the centre channel, where
  // speech usually is, is kept.
  const int channels = reader.sourceChannels() <= 2 ? reader.sourceChannels() : 1;
  reader.setOutput(rate, channels);

  ffmpeg::AudioWriter writer;
  if (!writer.open(to, ffmpeg::AudioFormat::M4a, rate, channels)) return false;
  std::vector<float> chunk(size_t(kChunkFrames) * size_t(channels));
  qint64 total = 0;
  for (;;) {
    const qint64 got = reader.read(chunk.data(), kChunkFrames);
    if (got < 0) return false;
    if (got == 0) break;
    if (!writer.write(chunk.data(), got)) return false;
    total += got;
  }
  // A stream that decodes to nothing has no sound to transcribe.
  return writer.finish() && total > 0;
}

QThreadPool* importPool() {
  static QThreadPool* pool = new QThreadPool;
  return pool;
}

}  // namespace nork
