#pragma once

// The microphone of one dictation at a time: the default input as mono float
// samples at 16 000 Hz, kept in memory, with the loudness of the latest chunk.
// The sound server's connection is made once and kept; a capture only opens
// a stream on it, and nothing here waits for the server.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace nork {

namespace pulse {
class SourceLink;
}

class FlowMic : public QObject {
 public:
  static constexpr int rate = 16000;

  explicit FlowMic(QObject* parent = nullptr);
  ~FlowMic() override;

  // Connects to the sound server in the background and keeps the connection;
  // a capture started before it is ready begins once it is.
  void connect();
  // True while the kept connection holds.
  bool connected() const;
  // Begins a capture, dropping the previous samples, without waiting: a
  // connection lost since is made again first. What goes wrong on the way
  // reaches onFailure; a message for the user here only when it is known now.
  std::optional<QString> start();
  // Ends the capture. Every chunk the sound server delivered is in frames()
  // when it returns.
  void stop();
  // The capture started last could not go on: a message for the user, on
  // this object's thread, at most once per capture and never after stop().
  void onFailure(std::function<void(const QString& message)> fn) { onFailure_ = std::move(fn); }

  const QList<float>& frames() const { return frames_; }
  // Root mean square of the latest chunk; 0 before any.
  float level() const { return level_; }

 private:
  // Moves what the capture thread handed over into frames_ (UI thread).
  void takePending();

  std::unique_ptr<pulse::SourceLink> link_;
  std::function<void(const QString&)> onFailure_;
  QList<float> frames_;
  float level_ = 0;
  // Which capture runs; a late word from an earlier one is dropped.
  int capture_ = 0;
  bool capturing_ = false;

  QMutex pendingLock_;
  QList<float> pending_;
  std::optional<float> pendingLevel_;
};

}  // namespace nork
