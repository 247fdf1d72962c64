#pragma once

// A record stream on the PulseAudio server (or PipeWire's Pulse service) at a
// fixed float sample format, run on libpulse's own thread. The PulseAudio
// headers stay in the .cpp.

#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <functional>
#include <memory>

namespace nork::pulse {

// The server's current defaults; empty names when the server cannot be reached.
struct ServerDefaults {
  bool reached = false;
  QString sink;
  QString source;
};
ServerDefaults serverDefaults();

class Capture {
 public:
  // Interleaved float frames, called on the capture thread only.
  using Take = std::function<void(const float* samples, qint64 frames)>;

  Capture();
  ~Capture();  // closes
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // Connects a record stream on `source` (empty: the default source) and waits,
  // briefly, until it runs. `corked` starts it held. False on any failure, with
  // everything torn down.
  bool open(const QString& source, int rate, int channels, bool corked, Take take);
  // Holds or releases the stream. Frames captured before a hold and not yet
  // delivered are dropped on release.
  void setCorked(bool corked);
  // After it returns `take` is never called again. Never call it from `take`.
  void close();
  // The stream or its connection broke (the server went away, the device vanished).
  bool failed() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace nork::pulse
