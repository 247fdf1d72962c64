#pragma once

// A refresh coalesced to the next turn of the event loop: however often it is
// asked for before then, it runs once; running it directly in between drops
// the ask.

#include <functional>

class QObject;

namespace nork {

class NextTurn {
 public:
  // `run` is called on `owner`'s thread and never after `owner` is gone.
  NextTurn(QObject* owner, std::function<void()> run);

  void ask();
  // The owner ran it directly: nothing waits any more.
  void done() { asked_ = false; }

 private:
  QObject* owner_;
  std::function<void()> run_;
  bool asked_ = false;
};

}  // namespace nork
