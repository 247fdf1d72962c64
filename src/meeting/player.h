#pragma once

// The meeting page's audio player, owned by the shared state for the whole run.
// It starts idle: nothing loaded, nothing playing. Every call is made on the
// main thread; `changed` follows every change of what it publishes.
// One playback serves every file: the program decodes the file itself (Qt's
// media backend cannot open a path with Cyrillic in it) and connects to the
// sound server again when the server went away.

#include <QFuture>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

#include "core/result.h"

class QTimer;

namespace nork {

class AudioPlayback;

class Player : public QObject {
  Q_OBJECT
 public:
  Player();
  ~Player() override;

  bool playing() const { return playing_; }
  double time() const { return time_; }
  double length() const { return length_; }
  double speed() const { return speed_; }
  // The file last given to load; kept even when it could not be opened.
  const std::optional<QString>& file() const { return file_; }
  // Whether the file opened and can be played.
  bool ready() const { return ready_; }
  // Why the last press of play did not start or playback stopped short;
  // empty while all is well.
  const QString& failure() const { return failure_; }

  // Opens the file at once (its length is known on return); none clears it.
  // The file already loaded changes nothing, so playback goes on.
  void load(const std::optional<QString>& file);
  void toggle();
  // Halts playback and keeps the position.
  void stop();
  // Moves to the second, kept within the file; playing or not stays as it was.
  void seek(double seconds);
  // One step of the clock: takes the position and notices the end of the file.
  void tick();
  // 1 → 1.5 → 2 → 1; the rate carries over to the next file.
  void nextSpeed();
  // Asks where to save a copy of the file, named `name` with "/" made a blank,
  // and copies it there off the main thread; a failure shows an alert. The
  // future ends when the copy is in place, failed, or was never started.
  QFuture<Done> saveCopy(const QString& name);

  static constexpr int clockMs = 250;

 Q_SIGNALS:
  void changed();

 private:
  void fail(const QString& why);

  bool playing_ = false;
  double time_ = 0;
  double length_ = 0;
  double speed_ = 1.0;
  std::optional<QString> file_;
  bool ready_ = false;
  QString failure_;
  std::unique_ptr<AudioPlayback> core_;
  QTimer* timer_ = nullptr;
};

// Whether both paths name one existing file (links and "." resolved).
bool sameFile(const QString& a, const QString& b);

// Copies `source` to a hidden ".<uuid>.part" in the folder of `dest`, then puts
// it in the place of `dest`, replacing a file there. On failure the temporary
// file is removed and `source` is untouched. Blocks: call off the main thread.
Done copyOver(const QString& source, const QString& dest);

}  // namespace nork
