#pragma once

// Runs an action once a stream of pokes has stood still for a while: each
// poke starts the wait again. Tests hold its clock and let time pass by hand,
// so a busy machine cannot turn quick keystrokes into slow ones.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

namespace nork {

class Debounce : public QObject {
 public:
  Debounce(std::chrono::milliseconds wait, std::function<void()> action, QObject* parent = nullptr);

  // Starts the wait again; the action runs when it has passed without a poke.
  void poke();
  void cancel();
  bool waiting() const;

  // From now on time passes only through pass(); a wait under way starts
  // again on the held clock.
  void holdTime();
  void pass(std::chrono::milliseconds time);

 private:
  void fire();

  std::chrono::milliseconds wait_;
  std::function<void()> action_;
  QTimer timer_;
  bool held_ = false;
  std::chrono::milliseconds left_{-1};  // on the held clock; negative when not waiting
};

}  // namespace nork
