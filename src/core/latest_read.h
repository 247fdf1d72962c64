#pragma once

// A read of the same data that is asked for again as the data changes (every
// task of the library, the open-task count): one run at a time off the main
// thread; asks while it runs make one more run when it ends, and only the
// result of a run no ask came after lands.

#include <QFuture>
#include <QObject>
#include <functional>
#include <utility>

#include "core/async.h"

namespace nork {

template <typename T>
class LatestRead {
 public:
  // `start` begins a run from what is current when it is called; `landed`
  // takes the result on `guard`'s thread. The reader lives inside `guard`.
  LatestRead(QObject* guard, std::function<QFuture<T>()> start, std::function<void(const T&)> landed)
      : guard_(guard), start_(std::move(start)), landed_(std::move(landed)) {}
  LatestRead(const LatestRead&) = delete;
  LatestRead& operator=(const LatestRead&) = delete;

  void ask() {
    if (running_) {
      again_ = true;
      return;
    }
    running_ = true;
    again_ = false;
    onResultReady(start_(), guard_, [this](const T& value) {
      running_ = false;
      if (again_) {
        ask();
        return;
      }
      landed_(value);
    });
  }

  // A run is going or asked for.
  bool busy() const { return running_ || again_; }

 private:
  QObject* guard_;
  std::function<QFuture<T>()> start_;
  std::function<void(const T&)> landed_;
  bool running_ = false;
  bool again_ = false;
};

}  // namespace nork
