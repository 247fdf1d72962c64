#pragma once

// One audio file played on the sound server (PulseAudio, or PipeWire's Pulse
// service), decoded by the program itself. Qt's media backend cannot open a
// path that holds Cyrillic, never finds a server that was not there when it
// first looked, and can crash when the server came back; this player opens any
// path the program can, and simply connects again.
// Every call is made on one thread; the sound is made on libpulse's own.

#include <QtCore/QString>
#include <memory>

namespace nork {

class AudioPlayback {
 public:
  AudioPlayback();
  ~AudioPlayback();
  AudioPlayback(const AudioPlayback&) = delete;
  AudioPlayback& operator=(const AudioPlayback&) = delete;

  // Opens the file at its start, paused; false when it holds no playable audio.
  bool open(const QString& path);
  void close();
  double length() const;

  // Starts or goes on from the position at `speed` times the normal pace.
  // False when no sound server answers; the position stays.
  bool play(double speed);
  // Holds the sound where it is.
  void pause();
  bool playing() const;
  // Seconds into the file of what is heard now.
  double position() const;
  // Goes to the second, kept within the file; playing goes on from there.
  void seek(double seconds);
  void setSpeed(double speed);

  // Played to the end of the file, or the sound server went away: the sound
  // has stopped by itself. pause() takes note of it.
  bool ended() const;
  bool lost() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

}  // namespace nork
