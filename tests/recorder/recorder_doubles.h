#pragma once
// Doubles for what the recorder asks of the platform: a clock the test moves,
// microphone chunk writers that write a few bytes, and a system-audio capture
// the test feeds by hand.

#include <QtConcurrent/QtConcurrentRun>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtCore/QThreadPool>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "recorder/audio_finish.h"

#include "platform/mic_chunk_writer.h"
#include "platform/system_audio.h"
#include "recorder/recorder_seams.h"

namespace nork::test {

struct FakeClock {
  QDateTime at = QDateTime(QDate(2026, 3, 7), QTime(10, 15, 0));
  void advance(double seconds) { at = at.addMSecs(qint64(seconds * 1000)); }
  std::function<QDateTime()> fn() {
    return [this] { return at; };
  }
};

// What every writer made by one factory shares.
struct WriterLog {
  QStringList made;           // paths, in creation order
  QSet<QString> failPrepare;  // paths whose writers cannot prepare
  int failRecords = 0;        // the next this many record() calls fail
  bool silent = false;        // chunks stay empty
  bool interrupted = false;   // the running writer stops by itself
  bool diskFull = false;      // the running writer's disk is full
  int records = 0;            // record() calls that succeeded
};

class FakeWriter final : public ChunkWriter {
 public:
  FakeWriter(QString path, std::shared_ptr<WriterLog> log) : path_(std::move(path)), log_(std::move(log)) {}
  bool prepare() override {
    if (log_->failPrepare.contains(path_)) return false;
    prepared_ = true;
    return true;
  }
  bool record() override {
    if (log_->failRecords > 0) {
      --log_->failRecords;
      return false;
    }
    if (!prepared_ && !prepare()) return false;
    QFile file(path_);
    file.open(QIODevice::Append);
    if (!log_->silent) file.write("[" + path_.section('/', -1).toUtf8() + "]");
    recording_ = true;
    ++log_->records;
    return true;
  }
  void pause() override { recording_ = false; }
  void stop() override { recording_ = false; }
  bool isRecording() const override { return recording_ && !log_->interrupted && !log_->diskFull; }
  bool diskFull() const override { return recording_ && log_->diskFull; }

 private:
  QString path_;
  std::shared_ptr<WriterLog> log_;
  bool prepared_ = false;
  bool recording_ = false;
};

// What the system-audio double shares with the test; guarded, since the
// recorder starts captures on the thread pool.
struct AudioLog {
  std::mutex lock;
  QString output = QStringLiteral("spk");
  bool failStart = false;
  int starts = 0;
  int releases = 0;
  bool capturing = false;
  SystemAudio::Take take;
  std::function<void()> duringStart;  // runs inside start(), unlocked: a slow or stalled server
  qint64 framesInStart = 0;           // delivered by a started capture before start() returns

  bool capturingNow() {
    std::lock_guard g(lock);
    return capturing;
  }
  int releasesNow() {
    std::lock_guard g(lock);
    return releases;
  }

  // Delivers one buffer of `frames` stereo frames at `level` while a capture runs.
  void feed(qint64 frames, float level) {
    SystemAudio::Take t;
    {
      std::lock_guard g(lock);
      if (!capturing) return;
      t = take;
    }
    std::vector<float> samples(size_t(frames) * SystemAudio::channels, level);
    t(samples.data(), frames);
  }
};

class FakeSystemAudio final : public SystemAudio {
 public:
  explicit FakeSystemAudio(std::shared_ptr<AudioLog> log) : log_(std::move(log)) {}
  QString outputDevice() override {
    std::lock_guard g(log_->lock);
    return log_->output;
  }
  bool start(const QString&, Take take) override {
    std::function<void()> during;
    {
      std::lock_guard g(log_->lock);
      ++log_->starts;
      during = log_->duringStart;
    }
    if (during) during();
    qint64 early = 0;
    {
      std::lock_guard g(log_->lock);
      if (log_->failStart) return false;
      log_->capturing = true;
      log_->take = take;
      early = log_->framesInStart;
    }
    // A real stream may hand over its first buffers before the connect returns.
    if (early > 0) {
      std::vector<float> samples(size_t(early) * channels, 0.5f);
      take(samples.data(), early);
    }
    return true;
  }
  void release() override {
    std::lock_guard g(log_->lock);
    ++log_->releases;
    log_->capturing = false;
    log_->take = {};
  }

 private:
  std::shared_ptr<AudioLog> log_;
};

// Finishing that holds each recording until the test lets its base go, then
// runs the real one: the test decides in which order overlapping stops end.
class FinishGate {
 public:
  ~FinishGate() {
    letAll();
    pool_.waitForDone();
  }

  RecorderSeams::FinishLater fn() {
    return [this](const QStringList& chunks, const QString& base, const QString& tmp, bool audible,
                  double offset) {
      return QtConcurrent::run(&pool_, [=, this] {
        {
          std::unique_lock g(lock_);
          cv_.wait(g, [&] { return all_ || open_.contains(base); });
        }
        return AudioFinish::finish(chunks, base, tmp, audible, offset);
      });
    };
  }
  void let(const QString& base) {
    std::lock_guard g(lock_);
    open_.insert(base);
    cv_.notify_all();
  }
  void letAll() {
    std::lock_guard g(lock_);
    all_ = true;
    cv_.notify_all();
  }

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  QSet<QString> open_;
  bool all_ = false;
  QThreadPool pool_;
};

}  // namespace nork::test
