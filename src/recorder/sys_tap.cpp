#include "recorder/sys_tap.h"

#include <cmath>
#include <vector>

#include "core/log.h"
#include "platform/ffmpeg/audio_file.h"
#include "recorder/audio_finish.h"

namespace nork {

namespace {

QString infoPathFor(const QString& url) {
  QString path = url;
  if (path.endsWith(QLatin1String(".caf"))) path.chop(4);
  return path + ".json";
}

double secondsBetween(const QDateTime& from, const QDateTime& to) {
  return double(from.msecsTo(to)) / 1000.0;
}

}  // namespace

SysTap::SysTap(QString url, QDateTime micStart, std::unique_ptr<SystemAudio> audio, Clock now)
    : url_(std::move(url)),
      infoPath_(infoPathFor(url_)),
      micStart_(std::move(micStart)),
      audio_(std::move(audio)),
      now_(now ? std::move(now) : Clock([] { return QDateTime::currentDateTime(); })) {}

SysTap::~SysTap() {
  stop();
}

bool SysTap::start() {
  std::lock_guard life(life_);
  if (!enter()) return false;
  return leave(startLocked());
}

bool SysTap::enter() {
  std::lock_guard flags(flags_);
  if (stopped_) return false;
  busy_ = true;
  return true;
}

// Called with life_ held, on the thread that talked to the sound server: a
// stop that came meanwhile left the teardown to us.
bool SysTap::leave(bool capturing) {
  bool cancelled = false;
  {
    std::lock_guard flags(flags_);
    busy_ = false;
    cancelled = stopped_;
  }
  if (!cancelled) return capturing;
  if (audio_) audio_->release();
  capturing_ = false;
  return false;
}

bool SysTap::startLocked() {
  if (!audio_) return false;
  const QString device = audio_->outputDevice();
  if (device.isEmpty()) return false;
  if (!audio_->start(device, [this](const float* samples, qint64 frames) { take(samples, frames); })) {
    audio_->release();
    return false;
  }
  capturing_ = true;
  device_ = device;
  return true;
}

void SysTap::follow() {
  std::lock_guard life(life_);
  if (!audio_ || !enter()) return;
  const QString device = audio_->outputDevice();
  // A capture lost to a failed rebuild is retried even on the output it had.
  if (device != device_ || !capturing_) {
    audio_->release();
    capturing_ = false;
    {
      std::lock_guard queue(queue_);
      pad_ = true;
    }
    // On failure device_ keeps the old name, so the next call tries again.
    startLocked();
  }
  leave(capturing_);
}

void SysTap::pause() {
  std::lock_guard queue(queue_);
  hold_ = true;
}

void SysTap::resume(double after) {
  std::lock_guard queue(queue_);
  hold_ = false;
  shift_ += after;
}

void SysTap::stop() {
  bool releaseHere = false;
  {
    std::lock_guard flags(flags_);
    if (stopped_) return;
    stopped_ = true;
    releaseHere = !busy_;
  }
  // Nobody is talking to the sound server: life_ is free or about to be.
  if (releaseHere) {
    std::lock_guard life(life_);
    if (audio_) audio_->release();
    capturing_ = false;
  }
  std::lock_guard queue(queue_);
  closed_ = true;
  if (file_) {
    file_->finish();
    file_.reset();
    writeInfo();
  }
}

void SysTap::take(const float* samples, qint64 frames) {
  std::lock_guard queue(queue_);
  if (hold_ || closed_ || frames <= 0) return;
  const int channels = SystemAudio::channels;
  const int rate = SystemAudio::rate;
  if (!file_) {
    auto file = std::make_unique<ffmpeg::AudioWriter>();
    if (!file->open(url_, ffmpeg::AudioFormat::Caf16, rate, channels)) return;
    file_ = std::move(file);
    first_ = now_();
    writeInfo();
  }
  if (pad_ && first_) {
    pad_ = false;
    const double since = secondsBetween(*first_, now_()) - shift_;
    qint64 missing = qint64(since * rate) - frames_;
    const std::vector<float> silence(size_t(silenceBlock) * channels, 0.0f);
    while (missing > 0) {
      const qint64 n = std::min(missing, silenceBlock);
      if (!file_->write(silence.data(), n)) return noteFailure();
      frames_ += n;
      missing -= n;
    }
  }
  if (!file_->write(samples, frames)) return noteFailure();
  frames_ += frames;
  // Scanned only until the track is audible: after that the peak is settled.
  float peak = peak_.load();
  if (peak < audibleLevel) {
    for (qint64 i = 0; i < frames * channels; ++i) peak = std::max(peak, std::fabs(samples[i]));
    peak_ = peak;
  }
}

// Called with queue_ held. The track keeps what reached the disk; later
// buffers are dropped by the writer at once.
void SysTap::noteFailure() {
  if (file_ && file_->diskFull()) diskFull_ = true;
}

std::optional<QDateTime> SysTap::first() const {
  std::lock_guard queue(queue_);
  return first_;
}

qint64 SysTap::frames() const {
  std::lock_guard queue(queue_);
  return frames_;
}

double SysTap::shift() const {
  std::lock_guard queue(queue_);
  return shift_;
}

bool SysTap::running() const {
  return capturing_.load();
}

// Called with queue_ held.
void SysTap::writeInfo() {
  if (!first_) return;
  // Without it a recovery places the track at the start; the recording goes on.
  ignoreFailure(
      AudioFinish::writeSysTrackInfo(infoPath_, {secondsBetween(micStart_, *first_), double(peak_.load())}),
      lcRecorder, "system track side file");
}

}  // namespace nork
