#pragma once

// The microphone of one dictation at a time: the default input as mono float
// samples at 16 000 Hz, kept in memory, with the loudness of the latest chunk.

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace nork {

namespace pulse {
class Capture;
}

class FlowMic : public QObject {
 public:
  static constexpr int rate = 16000;

  explicit FlowMic(QObject* parent = nullptr);
  ~FlowMic() override;

  // Begins a capture, dropping the previous samples; a message for the user
  // when it cannot.
  std::optional<QString> start();
  // Ends the capture. Every chunk the sound server delivered is in frames()
  // when it returns.
  void stop();

  const QList<float>& frames() const { return frames_; }
  // Root mean square of the latest chunk; 0 before any.
  float level() const { return level_; }

 private:
  // Moves what the capture thread handed over into frames_ (UI thread).
  void takePending();

  std::unique_ptr<pulse::Capture> capture_;
  QList<float> frames_;
  float level_ = 0;

  QMutex pendingLock_;
  QList<float> pending_;
  std::optional<float> pendingLevel_;
};

}  // namespace nork
