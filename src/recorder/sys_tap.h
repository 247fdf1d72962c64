#pragma once

// The system-audio track of one recording: what the computer plays, written to
// "<tmp>/<base>.sys.caf" (16-bit PCM) beside the microphone chunks and kept in
// line with wall-clock time: a pause is left out, a change of the default
// output is bridged with silence. Its start delay and loudness are also written
// to "<tmp>/<base>.sys.json", so that finishing after a crash still places it.

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/system_audio.h"

namespace nork {

namespace ffmpeg {
class AudioWriter;
}

class SysTap {
 public:
  using Clock = std::function<QDateTime()>;

  // The peak at which the track counts as audible.
  static constexpr float audibleLevel = 0.001f;
  // Frames of one block of padding silence.
  static constexpr qint64 silenceBlock = 4096;

  // `micStart`: when the microphone began, the reference of the track's offset.
  SysTap(QString url, QDateTime micStart, std::unique_ptr<SystemAudio> audio, Clock now = {});
  ~SysTap();  // stops
  SysTap(const SysTap&) = delete;
  SysTap& operator=(const SysTap&) = delete;

  // Starts capturing the current default output. Blocks on the sound server:
  // never on the main thread. False (with nothing left running) on failure or
  // once stopped.
  bool start();
  // Moves the capture to a new default output; the gap becomes silence at the
  // next buffer. Blocks like start(). Does nothing once stopped.
  void follow();
  void pause();
  void resume(double after);
  // Ends the capture and closes the track; no later start or follow captures
  // again, so the track is never created anew. Never waits on the sound server:
  // a start or follow still talking to it is only marked cancelled, and its own
  // thread tears down what it built. No byte reaches the track after it returns.
  void stop();

  // One buffer of interleaved frames as the capture delivers it.
  void take(const float* samples, qint64 frames);

  QString url() const { return url_; }
  float peak() const { return peak_.load(); }
  std::optional<QDateTime> first() const;
  qint64 frames() const;
  double shift() const;
  bool running() const;
  // The track stopped growing because the disk is full.
  bool diskFull() const { return diskFull_.load(); }

 private:
  bool startLocked();
  // Marks a start or follow under way; false once stopped.
  bool enter();
  // Ends what enter() began; tears down what was built when a stop came meanwhile.
  bool leave(bool capturing);
  void writeInfo();
  void noteFailure();

  const QString url_;
  const QString infoPath_;
  const QDateTime micStart_;
  const std::unique_ptr<SystemAudio> audio_;
  const Clock now_;

  // Start, release and follow: one at a time, and none after stop. Held across
  // calls to the sound server, so stop() never takes it while one is under way.
  mutable std::mutex life_;
  std::atomic<bool> capturing_{false};  // read without life_
  QString device_;
  // Guards the two flags only; never held across a call to the sound server.
  mutable std::mutex flags_;
  bool stopped_ = false;
  bool busy_ = false;  // a start or follow holds life_ and may be talking to the server

  // The track and everything take() changes.
  mutable std::mutex queue_;
  std::unique_ptr<ffmpeg::AudioWriter> file_;
  bool closed_ = false;
  std::optional<QDateTime> first_;
  qint64 frames_ = 0;
  bool pad_ = false;
  bool hold_ = false;
  double shift_ = 0;
  std::atomic<float> peak_{0.0f};
  std::atomic<bool> diskFull_{false};
};

}  // namespace nork
