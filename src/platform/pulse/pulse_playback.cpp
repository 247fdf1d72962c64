#include <pulse/pulseaudio.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <optional>
#include <vector>

#include "platform/audio_playback.h"
#include "platform/ffmpeg/audio_file.h"
#include "platform/ffmpeg/audio_probe.h"
#include "platform/pulse/pulse_session.h"

namespace nork {

namespace {

// What the server holds ahead of the ear: short, so that a pause, a seek or a
// new speed is heard at once.
constexpr pa_usec_t aheadUsec = 200 * PA_USEC_PER_MSEC;

}  // namespace

// The decoder is read by libpulse's thread while a stream runs; the caller's
// thread touches it only with the loop locked or with no stream.
struct AudioPlayback::Impl {
  QString path;
  std::unique_ptr<ffmpeg::AudioReader> reader;
  int rate = 0;
  int channels = 0;
  double length = 0;
  double base = 0;  // the file's second where the current stream began
  double speed = 1;
  mutable double heard = 0;  // the last position known, kept when the server goes
  std::unique_ptr<pulse::Session> session;
  pa_stream* stream = nullptr;
  bool running = false;
  std::atomic<bool> finished{false};  // the decoder gave its last frame to the stream
  std::atomic<bool> drained{false};   // … and the server played it
  std::atomic<bool> broken{false};
  std::vector<float> block;

  ~Impl() {
    dropStream();
    session.reset();
  }

  bool openReader() {
    auto r = std::make_unique<ffmpeg::AudioReader>();
    if (!r->open(path)) return false;
    // More than two channels are mixed down; a stereo server plays the rest.
    r->setOutput(0, r->sourceChannels() > 2 ? 2 : 0);
    reader = std::move(r);
    rate = reader->rate();
    channels = reader->channels();
    return rate > 0 && channels > 0;
  }

  // The decoder at `base`, for a new stream.
  bool reposition() {
    if (reader && reader->seek(base)) return true;
    // A file the demuxer cannot move in is read again from its start.
    if (!openReader()) return false;
    const qint64 frames = std::llround(base * rate);
    return frames == 0 || reader->skip(frames) >= 0;
  }

  static void contextState(pa_context* c, void* self) {
    auto* d = static_cast<Impl*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) d->broken = true;
    pa_threaded_mainloop_signal(d->session->loop, 0);
  }
  static void streamState(pa_stream* s, void* self) {
    auto* d = static_cast<Impl*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) d->broken = true;
    pa_threaded_mainloop_signal(d->session->loop, 0);
  }
  static void drainDone(pa_stream*, int success, void* self) {
    if (success) static_cast<Impl*>(self)->drained = true;
  }
  static void writable(pa_stream* s, size_t bytes, void* self) {
    auto* d = static_cast<Impl*>(self);
    if (d->finished) return;
    const size_t frameBytes = sizeof(float) * size_t(d->channels);
    const qint64 wanted = qint64(bytes / frameBytes);
    if (wanted <= 0) return;
    d->block.resize(size_t(wanted) * size_t(d->channels));
    const qint64 got = d->reader->read(d->block.data(), wanted);
    if (got > 0) pa_stream_write(s, d->block.data(), size_t(got) * frameBytes, nullptr, 0, PA_SEEK_RELATIVE);
    if (got < wanted) {
      // The end of the file (or a part that cannot be read): what is queued plays out.
      d->finished = true;
      if (pa_operation* op = pa_stream_drain(s, &Impl::drainDone, d)) pa_operation_unref(op);
    }
  }

  // A session whose connection still stands, or a new one.
  bool connect() {
    if (session && !broken && PA_CONTEXT_IS_GOOD(pa_context_get_state(session->context))) return true;
    dropStream();
    session.reset();
    broken = false;
    auto s = std::make_unique<pulse::Session>();
    if (!s->begin("Nork")) {
      s->end();
      return false;
    }
    session = std::move(s);
    pa_context_set_state_callback(session->context, &Impl::contextState, this);
    pa_threaded_mainloop_unlock(session->loop);
    return true;
  }

  // A corked stream at `speed` that starts at `base`.
  bool makeStream() {
    if (!reposition()) return false;
    finished = false;
    drained = false;
    pulse::Session& s = *session;
    pa_threaded_mainloop_lock(s.loop);
    // The pace comes from the rate the server is told the samples have.
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(std::lround(rate * speed)), uint8_t(channels)};
    stream = pa_stream_new(s.context, "Nork", &spec, nullptr);
    bool ok = stream != nullptr;
    if (ok) {
      pa_stream_set_state_callback(stream, &Impl::streamState, this);
      pa_stream_set_write_callback(stream, &Impl::writable, this);
      pa_buffer_attr attr{};
      attr.maxlength = uint32_t(-1);
      attr.tlength = uint32_t(pa_usec_to_bytes(aheadUsec, &spec));
      attr.prebuf = attr.minreq = attr.fragsize = uint32_t(-1);
      const auto flags = pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                           PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY);
      ok = pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) == 0;
    }
    if (ok) {
      s.arm();
      for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) break;
        if (!PA_STREAM_IS_GOOD(state) || s.timedOut) {
          ok = false;
          break;
        }
        pa_threaded_mainloop_wait(s.loop);
      }
      s.disarm();
    }
    pa_threaded_mainloop_unlock(s.loop);
    if (!ok) {
      dropStream();
      broken = true;
    }
    return ok;
  }

  void cork(bool corked) {
    pa_threaded_mainloop_lock(session->loop);
    if (pa_operation* op = pa_stream_cork(stream, corked ? 1 : 0, nullptr, nullptr)) pa_operation_unref(op);
    pa_threaded_mainloop_unlock(session->loop);
  }

  void dropStream() {
    if (!stream) return;
    pa_threaded_mainloop_lock(session->loop);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
    pa_threaded_mainloop_unlock(session->loop);
  }

  double position() const {
    if (!stream || broken) return heard;
    pa_usec_t played = 0;
    pa_threaded_mainloop_lock(session->loop);
    const bool known = pa_stream_get_time(stream, &played) == 0;
    pa_threaded_mainloop_unlock(session->loop);
    if (known) heard = std::min(length, base + double(played) / double(PA_USEC_PER_SEC) * speed);
    return heard;
  }

  // Ends the stream, keeping where it got to.
  void settle() {
    if (!stream) return;
    base = drained ? length : position();
    heard = base;
    dropStream();
  }

  bool start() {
    if (!connect()) return false;
    if (!stream && !makeStream()) return false;
    cork(false);
    running = true;
    return true;
  }
};

AudioPlayback::AudioPlayback() = default;

AudioPlayback::~AudioPlayback() = default;

bool AudioPlayback::open(const QString& path) {
  close();
  d_ = std::make_unique<Impl>();
  d_->path = path;
  const std::optional<double> seconds = ffmpeg::probeDuration(path);
  if (!seconds || !d_->openReader()) {
    d_.reset();
    return false;
  }
  d_->length = std::max(0.0, *seconds);
  return true;
}

void AudioPlayback::close() {
  d_.reset();
}

double AudioPlayback::length() const {
  return d_ ? d_->length : 0;
}

bool AudioPlayback::play(double speed) {
  if (!d_) return false;
  Impl& d = *d_;
  if (d.broken || d.drained) d.settle();
  if (d.base >= d.length - 0.01 && !d.stream) d.base = d.heard = 0;
  if (speed != d.speed) {
    d.settle();
    d.speed = speed;
  }
  if (d.start()) return true;
  d.running = false;
  return false;
}

void AudioPlayback::pause() {
  if (!d_) return;
  Impl& d = *d_;
  if (d.broken || d.drained)
    d.settle();
  else if (d.stream && d.running)
    d.cork(true);
  d.running = false;
}

bool AudioPlayback::playing() const {
  return d_ && d_->running && !d_->drained && !d_->broken;
}

double AudioPlayback::position() const {
  return d_ ? d_->position() : 0;
}

void AudioPlayback::seek(double seconds) {
  if (!d_) return;
  Impl& d = *d_;
  d.dropStream();
  d.base = d.heard = std::clamp(seconds, 0.0, d.length);
  d.drained = false;
  if (d.running && !d.start()) d.running = false;
}

void AudioPlayback::setSpeed(double speed) {
  if (!d_ || speed == d_->speed || speed <= 0) return;
  Impl& d = *d_;
  d.settle();
  d.speed = speed;
  if (d.running && !d.start()) d.running = false;
}

bool AudioPlayback::ended() const {
  return d_ && d_->drained;
}

bool AudioPlayback::lost() const {
  return d_ && d_->broken;
}

}  // namespace nork
