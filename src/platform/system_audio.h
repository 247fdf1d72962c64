#pragma once

// What the computer plays: the mixed output of every program, as the monitor of
// the default output. One capture at a time per object; start and release are
// called under the owner's lock, never from the capture thread.

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <functional>
#include <memory>

namespace nork {

class SystemAudio {
 public:
  // Interleaved float frames at `rate` with `channels` channels, on the capture
  // thread only.
  using Take = std::function<void(const float* samples, qint64 frames)>;

  static constexpr int rate = 48000;
  static constexpr int channels = 2;

  virtual ~SystemAudio() = default;

  // The current default output; empty when it cannot be read.
  virtual QString outputDevice() = 0;
  // Captures `device`'s output; true when the capture runs.
  virtual bool start(const QString& device, Take take) = 0;
  // Ends the capture; after it returns `take` is not called any more.
  virtual void release() = 0;
};

// The real one, on the PulseAudio monitor of the default sink.
std::unique_ptr<SystemAudio> makeSystemAudio();

}  // namespace nork
