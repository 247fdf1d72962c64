#pragma once

// The meeting page's audio player, owned by the shared state for the whole run.
// It starts idle: nothing loaded, nothing playing.

#include <QObject>
#include <QString>
#include <optional>

namespace nork {

class Player : public QObject {
  Q_OBJECT
 public:
  Player();
  ~Player() override;

  bool playing() const { return playing_; }
  double time() const { return time_; }
  double length() const { return length_; }
  double speed() const { return speed_; }
  const std::optional<QString>& file() const { return file_; }

 Q_SIGNALS:
  void changed();

 private:
  bool playing_ = false;
  double time_ = 0;
  double length_ = 0;
  double speed_ = 1.0;
  std::optional<QString> file_;
};

}  // namespace nork
