#pragma once

// A clock of the test's own for delayed work of the bar: nothing runs until the
// test moves the time on, and then exactly what has come due, in order.

#include <QObject>
#include <QPointer>
#include <algorithm>
#include <functional>
#include <vector>

#include "flow/flow_after.h"

namespace nork::test {

class ManualAfter {
 public:
  FlowAfter after() {
    return [this](double seconds, QObject* guard, std::function<void()> work) {
      pending_.push_back({now_ + seconds, seq_++, guard, std::move(work)});
    };
  }

  double now() const { return now_; }

  // Moves the time to `to`, running each piece of work that comes due on the
  // way at its own time (work may queue more).
  void runUntil(double to) {
    for (;;) {
      auto next = std::min_element(pending_.begin(), pending_.end(), [](const Item& a, const Item& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
      });
      if (next == pending_.end() || next->due > to + 1e-9) break;
      Item item = std::move(*next);
      pending_.erase(next);
      now_ = std::max(now_, item.due);
      if (item.guard) item.work();
    }
    now_ = to;
  }

  size_t pending() const { return pending_.size(); }

 private:
  struct Item {
    double due;
    int seq;
    QPointer<QObject> guard;
    std::function<void()> work;
  };
  std::vector<Item> pending_;
  double now_ = 0;
  int seq_ = 0;
};

}  // namespace nork::test
