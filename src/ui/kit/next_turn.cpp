/*
 * Queues the run as a zero-delay timer on the owner; the flag merges repeated asks and voids a
 * dropped one.
 */
#include "ui/kit/next_turn.h"

#include <QTimer>

namespace nork {

NextTurn::NextTurn(QObject* owner, std::function<void()> run) : owner_(owner), run_(std::move(run)) {}

void NextTurn::ask() {
  if (asked_) return;
  asked_ = true;
  QTimer::singleShot(0, owner_, [this] {
    if (!asked_) return;
    asked_ = false;
    run_();
  });
}

}  // namespace nork
