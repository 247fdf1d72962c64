#pragma once

// One connection to the sound server, made once and kept, on which record
// streams open and close without waiting: a key press only asks for a stream.
// The connection runs on libpulse's own thread; a lost one is made again when
// the next stream is asked for. The PulseAudio headers stay in the .cpp.

#include <QtCore/QtGlobal>
#include <functional>
#include <memory>

namespace nork::pulse {

class SourceLink {
 public:
  // Interleaved float frames, on the link's thread.
  using Take = std::function<void(const float* samples, qint64 frames)>;
  enum class Failure {
    NoServer,  // the server could not be reached, or went away
    NoSource,  // reached, but it has no source to record
    Broken,    // the stream broke while it ran
  };
  // At most once per stream, on the link's thread.
  using Failed = std::function<void(Failure why)>;

  SourceLink();
  ~SourceLink();
  SourceLink(const SourceLink&) = delete;
  SourceLink& operator=(const SourceLink&) = delete;

  // Starts connecting on the link's thread and returns at once; nothing while
  // connected or connecting.
  void connect();
  // True once connected and while the connection holds.
  bool ready() const;
  // Asks for a record stream on the default source at `rate`; returns at once.
  // Before the connection is ready the stream waits for it; a lost connection
  // is made again first. Replaces any stream open before.
  void open(int rate, int channels, Take take, Failed failed);
  // Closes the stream and keeps the connection. After it returns neither
  // `take` nor `failed` is called again. Never call it from them.
  void close();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace nork::pulse
