#pragma once

// A libpulse threaded main loop with one connected context, shared by the
// capture and the playback streams. Only the PulseAudio sources include it.

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <QtGlobal>
#include <cstring>
#include <vector>

namespace nork::pulse {

// Long enough for a busy local server, short enough that a hung one does not
// hold up the caller for long.
inline constexpr pa_usec_t connectTimeout = 3 * PA_USEC_PER_SEC;

// A threaded main loop with one connected context. Waits are bounded by a
// timer on the loop.
struct Session {
  pa_threaded_mainloop* loop = nullptr;
  pa_context* context = nullptr;
  pa_time_event* timer = nullptr;
  bool timedOut = false;

  ~Session() { end(); }

  static void signal(pa_context*, void* self) {
    pa_threaded_mainloop_signal(static_cast<Session*>(self)->loop, 0);
  }
  static void expired(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* self) {
    auto* s = static_cast<Session*>(self);
    s->timedOut = true;
    pa_threaded_mainloop_signal(s->loop, 0);
  }

  // Call with the loop locked; arms the timeout of the next wait.
  void arm() {
    timedOut = false;
    if (timer)
      pa_context_rttime_restart(context, timer, pa_rtclock_now() + connectTimeout);
    else
      timer = pa_context_rttime_new(context, pa_rtclock_now() + connectTimeout, &Session::expired, this);
  }
  void disarm() {
    if (timer) pa_context_rttime_restart(context, timer, PA_USEC_INVALID);
  }

  // Returns with the loop locked when true.
  bool begin(const char* name) {
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), name);
    if (!context) return false;
    pa_context_set_state_callback(context, &Session::signal, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    if (pa_threaded_mainloop_start(loop) < 0) return false;
    pa_threaded_mainloop_lock(loop);
    arm();
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) break;
      if (!PA_CONTEXT_IS_GOOD(state) || timedOut) {
        pa_threaded_mainloop_unlock(loop);
        return false;
      }
      pa_threaded_mainloop_wait(loop);
    }
    disarm();
    return true;
  }

  // Call with the loop unlocked.
  void end() {
    if (loop) pa_threaded_mainloop_lock(loop);
    if (context) {
      if (timer) pa_threaded_mainloop_get_api(loop)->time_free(timer);
      timer = nullptr;
      pa_context_set_state_callback(context, nullptr, nullptr);
      pa_context_disconnect(context);
      pa_context_unref(context);
      context = nullptr;
    }
    if (loop) {
      pa_threaded_mainloop_unlock(loop);
      pa_threaded_mainloop_stop(loop);
      pa_threaded_mainloop_free(loop);
      loop = nullptr;
    }
  }
};

// What a float capture stream has to read, handed on in whole frames. Call
// from the stream's read callback; false when the stream broke.
struct FloatFrames {
  std::vector<char> carry;  // bytes of a frame split across two fragments
  std::vector<float> aligned;

  template <typename Take>
  bool read(pa_stream* s, int channels, const Take& take) {
    const size_t frameBytes = sizeof(float) * size_t(channels);
    while (pa_stream_readable_size(s) > 0) {
      const void* data = nullptr;
      size_t bytes = 0;
      if (pa_stream_peek(s, &data, &bytes) < 0) return false;
      if (bytes == 0) break;
      if (data) {
        // Copied into float storage: fragments need not be aligned.
        carry.insert(carry.end(), static_cast<const char*>(data), static_cast<const char*>(data) + bytes);
        const size_t frames = carry.size() / frameBytes;
        if (frames > 0) {
          aligned.resize(frames * size_t(channels));
          std::memcpy(aligned.data(), carry.data(), frames * frameBytes);
          carry.erase(carry.begin(), carry.begin() + qsizetype(frames * frameBytes));
          if (take) take(aligned.data(), qint64(frames));
        }
      }
      pa_stream_drop(s);
    }
    return true;
  }
};

}  // namespace nork::pulse
