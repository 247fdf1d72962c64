// The microphone chunk writer on PulseAudio: float frames from the default
// source, encoded to ADTS AAC on a thread of its own. The capture thread only
// queues them: it is the sound server's, and a coder there holds it up.

#include <QtCore/QFile>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/async.h"
#include "platform/ffmpeg/audio_file.h"
#include "platform/mic_chunk_writer.h"
#include "platform/pulse/pulse_capture.h"

namespace nork {

namespace {

constexpr int micRate = 44100;
constexpr int micChannels = 1;
constexpr int micBitRate = 128000;
// The coder wakes for a tenth of a second of sound at a time.
constexpr size_t wakeSamples = size_t(micRate / 10) * micChannels;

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
    coder_ = std::thread([this] { code(); });
    // Runs on the capture thread; the capture's lock keeps it apart from
    // pause and stop.
    const bool ok =
        capture_.open(QString(), micRate, micChannels, true, [this](const float* samples, qint64 frames) {
          if (!recording_) return;
          bool wake = false;
          {
            const std::lock_guard lock(mutex_);
            queued_.insert(queued_.end(), samples, samples + frames * micChannels);
            wake = queued_.size() >= wakeSamples;
          }
          if (wake) woken_.notify_one();
        });
    if (!ok) {
      endCoder();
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
    if (prepared_) {
      // What was captured before the stop is coded before the file is finished.
      endCoder();
      writer_.finish();
    }
  }

  bool isRecording() const override { return recording_ && !capture_.failed() && !writeFailed_; }
  bool diskFull() const override { return diskFull_; }

 private:
  void code() {
    std::vector<float> batch;
    for (;;) {
      {
        std::unique_lock lock(mutex_);
        woken_.wait(lock, [this] { return queued_.size() >= wakeSamples || ending_; });
        if (queued_.empty() && ending_) return;
        batch.swap(queued_);
      }
      const qint64 frames = qint64(batch.size() / micChannels);
      // After a failure the sound is dropped here: the writer holds nothing
      // more, and the recorder moves on or stops.
      if (!writeFailed_) {
        bool ok = writer_.write(batch.data(), frames);
        sinceFlush_ += frames;
        if (ok && sinceFlush_ >= micRate / 2) {
          sinceFlush_ = 0;
          ok = writer_.flush();
        }
        if (!ok) {
          diskFull_ = writer_.diskFull();
          writeFailed_ = true;
        }
      }
      batch.clear();
    }
  }

  void endCoder() {
    if (!coder_.joinable()) return;
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    woken_.notify_one();
    coder_.join();
  }

  QString path_;
  ffmpeg::AudioWriter writer_;
  pulse::Capture capture_;
  std::atomic<bool> recording_{false};
  std::atomic<bool> writeFailed_{false};
  std::atomic<bool> diskFull_{false};  // set before writeFailed_
  bool prepared_ = false;
  bool stopped_ = false;
  bool everRecorded_ = false;
  qint64 sinceFlush_ = 0;  // the coder's own
  std::thread coder_;
  std::mutex mutex_;
  std::condition_variable woken_;
  std::vector<float> queued_;  // captured, not yet coded
  bool ending_ = false;
};

}  // namespace

std::unique_ptr<ChunkWriter> makeMicChunkWriter(const QString& path) {
  return std::make_unique<PulseMicWriter>(path);
}

void askMicAccess(std::function<void(bool granted)> answer) {
  asyncRun([answer = std::move(answer)] { answer(!pulse::serverDefaults().source.isEmpty()); });
}

}  // namespace nork
