/*
 * Keeps one PulseAudio context on a threaded loop and runs one record stream at a time on it. A
 * request to open waits in `want` until the context is ready, then becomes a stream whose whole
 * frames go to the caller's `take`. Closing drops the stream but leaves the context up, so the
 * next open can skip the handshake. The loop's lock guards the shared state: libpulse's callbacks
 * run with it held, and the public calls take it.
 */
#include "platform/pulse/pulse_source_link.h"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/pulse/pulse_session.h"

namespace nork::pulse {

struct SourceLink::Impl {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_time_event* timer = nullptr;  // the connection's time limit
  bool connectDue = false;         // a connect is queued on the loop
  // Atomic because ready() reads it without the loop's lock.
  std::atomic<bool> isReady{false};

  // A stream asked for before the connection was ready.
  struct Want {
    int rate = 0;
    int channels = 1;
    Take take;
    Failed failed;
  };
  std::optional<Want> want;

  pa_stream* stream = nullptr;
  Take take;
  Failed failed;
  int channels = 1;
  FloatFrames frames;

  pa_mainloop_api* api() const { return pa_threaded_mainloop_get_api(loop); }

  // Runs before there is a lock to take. A failed start leaves `loop` null, so the next call tries
  // again.
  void ensureLoop() {
    if (loop) return;
    loop = pa_threaded_mainloop_new();
    if (loop && pa_threaded_mainloop_start(loop) < 0) {
      pa_threaded_mainloop_free(loop);
      loop = nullptr;
    }
  }

  bool connectedOrConnecting() const { return context && PA_CONTEXT_IS_GOOD(pa_context_get_state(context)); }

  // With the lock held: the connect runs on the loop's thread, so the caller
  // never waits on the socket.
  void queueConnect() {
    if (connectDue || connectedOrConnecting()) return;
    connectDue = true;
    pa_mainloop_api_once(api(), &Impl::connectOnLoop, this);
  }

  static void connectOnLoop(pa_mainloop_api*, void* self) {
    auto* d = static_cast<Impl*>(self);
    d->connectDue = false;
    if (d->connectedOrConnecting()) return;
    // The old stream belongs to the old context, so it goes first. `want` stays untouched: it is
    // waiting for the context made here.
    d->dropStream();
    d->dropContext();
    d->context = pa_context_new(d->api(), "Nork");
    if (!d->context) return d->lost();
    pa_context_set_state_callback(d->context, &Impl::contextState, d);
    if (pa_context_connect(d->context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return d->lost();
    d->timer = pa_context_rttime_new(d->context, pa_rtclock_now() + connectTimeout, &Impl::expired, d);
  }

  static void expired(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* d = static_cast<Impl*>(self);
    // A server that never finishes the handshake counts as away; the
    // disconnect reports it through the state callback.
    if (d->context && pa_context_get_state(d->context) != PA_CONTEXT_READY) pa_context_disconnect(d->context);
  }

  static void contextState(pa_context* c, void* self) {
    auto* d = static_cast<Impl*>(self);
    const pa_context_state_t state = pa_context_get_state(c);
    if (state == PA_CONTEXT_READY) {
      if (d->timer) pa_context_rttime_restart(c, d->timer, PA_USEC_INVALID);
      d->isReady = true;
      if (d->want) d->openNow();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
      d->lost();
    }
  }

  // The connection is gone or never came: whoever waits for it is told.
  void lost() {
    // The dead context stays in place until connectOnLoop replaces it. `want` is emptied before
    // the call, so a second report of the same loss finds nobody to tell.
    isReady = false;
    if (want) {
      const Failed f = std::move(want->failed);
      want.reset();
      if (f) f(Failure::NoServer);
    }
  }

  void openNow() {
    Want w = std::move(*want);
    want.reset();
    take = std::move(w.take);
    failed = std::move(w.failed);
    channels = w.channels;
    // Half a frame left from an earlier stream would shift the samples of this one.
    frames.carry.clear();
    const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(w.rate), uint8_t(w.channels)};
    stream = pa_stream_new(context, "Nork", &spec, nullptr);
    if (!stream) return fail(Failure::NoServer);
    pa_stream_set_state_callback(stream, &Impl::streamState, this);
    pa_stream_set_read_callback(stream, &Impl::readable, this);
    // Short fragments: the first samples come soon after the press, and little
    // is left undelivered at the release.
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    // At 48000 Hz mono, 20 ms is 960 frames of 4 bytes, so fragments of 3840 bytes.
    attr.fragsize = uint32_t(pa_usec_to_bytes(20 * PA_USEC_PER_MSEC, &spec));
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    if (pa_stream_connect_record(stream, nullptr, &attr, PA_STREAM_ADJUST_LATENCY) < 0) fail(whyFailed());
  }

  // The context is checked first, since a lost connection breaks its streams too and would
  // otherwise pass for a stream fault.
  Failure whyFailed() const {
    if (!context || !PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) return Failure::NoServer;
    return pa_context_errno(context) == PA_ERR_NOENTITY ? Failure::NoSource : Failure::Broken;
  }

  // Tells the stream's owner once; the stream itself goes at the next close or open.
  void fail(Failure why) {
    // Can run inside the stream's own callback, so it detaches the callbacks and leaves the
    // release to dropStream. When openNow fails within open(), the owner is told before open()
    // returns.
    if (stream) {
      pa_stream_set_state_callback(stream, nullptr, nullptr);
      pa_stream_set_read_callback(stream, nullptr, nullptr);
    }
    take = nullptr;
    const Failed f = std::move(failed);
    failed = nullptr;
    if (f) f(why);
  }

  static void streamState(pa_stream* s, void* self) {
    auto* d = static_cast<Impl*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) d->fail(d->whyFailed());
  }

  static void readable(pa_stream* s, size_t, void* self) {
    auto* d = static_cast<Impl*>(self);
    if (!d->frames.read(s, d->channels, d->take)) return d->fail(Failure::Broken);
  }

  void dropStream() {
    take = nullptr;
    failed = nullptr;
    if (!stream) return;
    // Detached before the disconnect, whose state change would otherwise come back through
    // streamState as a failure.
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    if (PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
  }

  void dropContext() {
    isReady = false;
    // The timer was made on this context's loop for its handshake, so it must not outlive the
    // context it checks.
    if (timer) api()->time_free(timer);
    timer = nullptr;
    if (!context) return;
    pa_context_set_state_callback(context, nullptr, nullptr);
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }
};

SourceLink::SourceLink() : d_(std::make_unique<Impl>()) {}

SourceLink::~SourceLink() {
  if (!d_->loop) return;
  pa_threaded_mainloop_lock(d_->loop);
  d_->want.reset();
  d_->dropStream();
  d_->dropContext();
  pa_threaded_mainloop_unlock(d_->loop);
  // Stopping joins the loop's thread, which needs the lock to finish, so the lock is released
  // first.
  pa_threaded_mainloop_stop(d_->loop);
  pa_threaded_mainloop_free(d_->loop);
}

// Returns before the connection is made. With no open waiting, a failure is told to nobody and
// ready() just stays false.
void SourceLink::connect() {
  d_->ensureLoop();
  if (!d_->loop) return;
  pa_threaded_mainloop_lock(d_->loop);
  d_->queueConnect();
  pa_threaded_mainloop_unlock(d_->loop);
}

bool SourceLink::ready() const {
  return d_->isReady.load();
}

void SourceLink::open(int rate, int channels, Take take, Failed failed) {
  d_->ensureLoop();
  if (!d_->loop) {
    if (failed) failed(Failure::NoServer);
    return;
  }
  pa_threaded_mainloop_lock(d_->loop);
  // A newer open replaces the earlier request or stream without calling its `failed`.
  d_->want.reset();
  d_->dropStream();
  d_->want = Impl::Want{rate, channels, std::move(take), std::move(failed)};
  if (d_->context && pa_context_get_state(d_->context) == PA_CONTEXT_READY)
    d_->openNow();
  else
    d_->queueConnect();  // waits for one on its way, or makes a lost one again
  pa_threaded_mainloop_unlock(d_->loop);
}

void SourceLink::close() {
  if (!d_->loop) return;
  pa_threaded_mainloop_lock(d_->loop);
  // With the lock held and both callbacks cleared, neither `take` nor `failed` runs after this
  // returns. A connect under way carries on.
  d_->want.reset();
  d_->dropStream();
  d_->frames.carry.clear();
  pa_threaded_mainloop_unlock(d_->loop);
}

}  // namespace nork::pulse
