#include "platform/pulse/pulse_capture.h"

#include "platform/pulse/pulse_session.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstring>
#include <vector>

namespace nork::pulse {

ServerDefaults serverDefaults() {
  struct Query {
    Session session;
    ServerDefaults result;
    bool done = false;
  } q;
  if (!q.session.begin("Nork")) {
    q.session.end();
    return {};
  }
  pa_operation* op = pa_context_get_server_info(
      q.session.context,
      [](pa_context*, const pa_server_info* info, void* self) {
        auto* q = static_cast<Query*>(self);
        if (info) {
          q->result.reached = true;
          q->result.sink = QString::fromUtf8(info->default_sink_name ? info->default_sink_name : "");
          q->result.source = QString::fromUtf8(info->default_source_name ? info->default_source_name : "");
        }
        q->done = true;
        pa_threaded_mainloop_signal(q->session.loop, 0);
      },
      &q);
  if (op) {
    q.session.arm();
    while (!q.done && !q.session.timedOut && PA_CONTEXT_IS_GOOD(pa_context_get_state(q.session.context)))
      pa_threaded_mainloop_wait(q.session.loop);
    pa_operation_cancel(op);
    pa_operation_unref(op);
  }
  pa_threaded_mainloop_unlock(q.session.loop);
  q.session.end();
  return q.result;
}

struct Capture::Impl {
  Session session;
  pa_stream* stream = nullptr;
  Take take;
  int channels = 1;
  FloatFrames frames;
  std::atomic<bool> broken{false};

  static void streamState(pa_stream* s, void* self) {
    auto* d = static_cast<Impl*>(self);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) d->broken = true;
    pa_threaded_mainloop_signal(d->session.loop, 0);
  }
  static void contextState(pa_context* c, void* self) {
    auto* d = static_cast<Impl*>(self);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(c))) d->broken = true;
    pa_threaded_mainloop_signal(d->session.loop, 0);
  }

  static void readable(pa_stream* s, size_t, void* self) {
    auto* d = static_cast<Impl*>(self);
    if (!d->frames.read(s, d->channels, d->take)) d->broken = true;
  }

  // Call with the loop locked.
  void dropStream() {
    if (!stream) return;
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_set_read_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
  }
};

Capture::Capture() = default;

Capture::~Capture() {
  close();
}

bool Capture::open(const QString& source, int rate, int channels, bool corked, Take take) {
  close();
  d_ = std::make_unique<Impl>();
  d_->take = std::move(take);
  d_->channels = channels;
  Session& s = d_->session;
  if (!s.begin("Nork")) {
    d_.reset();
    return false;
  }
  pa_context_set_state_callback(s.context, &Impl::contextState, d_.get());
  const pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, uint32_t(rate), uint8_t(channels)};
  d_->stream = pa_stream_new(s.context, "Nork", &spec, nullptr);
  bool ok = d_->stream != nullptr;
  if (ok) {
    pa_stream_set_state_callback(d_->stream, &Impl::streamState, d_.get());
    pa_stream_set_read_callback(d_->stream, &Impl::readable, d_.get());
    pa_buffer_attr attr{};
    attr.maxlength = uint32_t(-1);
    attr.fragsize = uint32_t(pa_usec_to_bytes(50 * PA_USEC_PER_MSEC, &spec));
    attr.tlength = attr.prebuf = attr.minreq = uint32_t(-1);
    const QByteArray device = source.toUtf8();
    const auto flags = pa_stream_flags_t(PA_STREAM_ADJUST_LATENCY | (corked ? PA_STREAM_START_CORKED : 0));
    ok = pa_stream_connect_record(d_->stream, source.isEmpty() ? nullptr : device.constData(), &attr,
                                  flags) == 0;
  }
  if (ok) {
    s.arm();
    for (;;) {
      const pa_stream_state_t state = pa_stream_get_state(d_->stream);
      if (state == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(state) || s.timedOut) {
        ok = false;
        break;
      }
      pa_threaded_mainloop_wait(s.loop);
    }
    s.disarm();
  }
  if (!ok) d_->dropStream();
  pa_threaded_mainloop_unlock(s.loop);
  if (!ok) d_.reset();
  return ok;
}

void Capture::setCorked(bool corked) {
  if (!d_ || !d_->stream) return;
  pa_threaded_mainloop_lock(d_->session.loop);
  if (!corked) {
    if (pa_operation* op = pa_stream_flush(d_->stream, nullptr, nullptr)) pa_operation_unref(op);
    d_->frames.carry.clear();
  }
  if (pa_operation* op = pa_stream_cork(d_->stream, corked ? 1 : 0, nullptr, nullptr)) pa_operation_unref(op);
  pa_threaded_mainloop_unlock(d_->session.loop);
}

void Capture::close() {
  if (!d_) return;
  pa_threaded_mainloop_lock(d_->session.loop);
  pa_context_set_state_callback(d_->session.context, nullptr, nullptr);
  d_->dropStream();
  pa_threaded_mainloop_unlock(d_->session.loop);
  d_->session.end();
  d_.reset();
}

bool Capture::failed() const {
  return !d_ || d_->broken.load();
}

}  // namespace nork::pulse
