// The microphone chunk writer on PulseAudio: float frames from the default
// source, encoded to ADTS AAC on the capture thread.

#include <QtCore/QFile>
#include <QtCore/QThreadPool>
#include <atomic>

#include "platform/ffmpeg/audio_file.h"
#include "platform/mic_chunk_writer.h"
#include "platform/pulse/pulse_capture.h"

namespace nork {

namespace {

constexpr int micRate = 44100;
constexpr int micChannels = 1;
constexpr int micBitRate = 128000;

class PulseMicWriter final : public ChunkWriter {
 public:
  explicit PulseMicWriter(QString path) : path_(std::move(path)) {}
  ~PulseMicWriter() override { stop(); }

  bool prepare() override {
    if (prepared_) return true;
    if (stopped_) return false;
    // Coded as it comes in, for the whole meeting: the quick coder keeps the
    // recorder's CPU low.
    writer_.setQuick(true);
    if (!writer_.open(path_, ffmpeg::AudioFormat::Adts, micRate, micChannels, micBitRate)) {
      QFile::remove(path_);
      return false;
    }
    // Runs on the capture thread; the capture's lock keeps it apart from
    // pause and stop.
    const bool ok =
        capture_.open(QString(), micRate, micChannels, true, [this](const float* samples, qint64 frames) {
          if (!recording_) return;
          if (!writer_.write(samples, frames)) writeFailed_ = true;
          sinceFlush_ += frames;
          if (sinceFlush_ >= micRate / 2) {
            sinceFlush_ = 0;
            if (!writer_.flush()) writeFailed_ = true;
          }
        });
    if (!ok) {
      writer_.finish();
      QFile::remove(path_);
      stopped_ = true;
      return false;
    }
    prepared_ = true;
    return true;
  }

  bool record() override {
    if (!prepare()) return false;
    if (capture_.failed()) {
      const bool never = !everRecorded_;
      stop();
      if (never) QFile::remove(path_);
      return false;
    }
    recording_ = true;
    everRecorded_ = true;
    capture_.setCorked(false);
    return true;
  }

  void pause() override {
    if (!recording_) return;
    capture_.setCorked(true);
    recording_ = false;
  }

  void stop() override {
    if (stopped_) return;
    stopped_ = true;
    recording_ = false;
    capture_.close();
    if (prepared_) writer_.finish();
  }

  bool isRecording() const override { return recording_ && !capture_.failed() && !writeFailed_; }

 private:
  QString path_;
  ffmpeg::AudioWriter writer_;
  pulse::Capture capture_;
  std::atomic<bool> recording_{false};
  std::atomic<bool> writeFailed_{false};
  bool prepared_ = false;
  bool stopped_ = false;
  bool everRecorded_ = false;
  qint64 sinceFlush_ = 0;
};

}  // namespace

std::unique_ptr<ChunkWriter> makeMicChunkWriter(const QString& path) {
  return std::make_unique<PulseMicWriter>(path);
}

void askMicAccess(std::function<void(bool granted)> answer) {
  QThreadPool::globalInstance()->start(
      [answer = std::move(answer)] { answer(!pulse::serverDefaults().source.isEmpty()); });
}

}  // namespace nork
