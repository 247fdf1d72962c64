#pragma once

// The call detection's state, owned in one place: the bar's polls, its call
// tile and the call key change it only through these operations.

#include <QDateTime>
#include <QString>
#include <optional>

namespace nork {

class CallOffer {
 public:
  // When the current call was first seen while no recording ran.
  const std::optional<QDateTime>& callSince() const { return callSince_; }
  // The set of applications last offered, their names joined with a comma.
  const QString& callAsked() const { return callAsked_; }
  // The running recording was started for a call (key or tile).
  bool callAuto() const { return callAuto_; }
  // When the microphone users disappeared while a call's recording runs.
  const std::optional<QDateTime>& callGone() const { return callGone_; }
  // The running recording belongs to a detected call.
  bool callSeen() const { return callSeen_; }
  // A window title of the first microphone user.
  const QString& callCtx() const { return callCtx_; }

  // The running recording belongs to a call.
  bool recordingIsCall() const { return callAuto_ || callSeen_; }
  // Time counts: a call's recording runs or waits out its end.
  bool counting() const { return callGone_ || callAuto_ || callSeen_; }

  // A poll saw a call in the window titled `ctx`; `young`: the running
  // recording began recently enough to be the call's.
  void seen(const QString& ctx, bool young) {
    callCtx_ = ctx;
    if (young) callSeen_ = true;
  }
  // Nothing records: a flag left from a call recording stopped by hand goes.
  void idle() {
    callSeen_ = false;
    callAuto_ = false;
    callGone_.reset();
  }
  // The call's applications still hold the microphone.
  void stillThere() { callGone_.reset(); }
  // They let it go at `now`; true once they have been gone longer than
  // `seconds`, and the call's recording is no longer the call's.
  bool goneFor(const QDateTime& now, double seconds) {
    if (!callGone_) {
      callGone_ = now;
      return false;
    }
    if (double(callGone_->msecsTo(now)) / 1000.0 <= seconds) return false;
    idle();
    return true;
  }
  // No listed application uses the microphone.
  void noCall() {
    callSince_.reset();
    callAsked_.clear();
  }
  // A call is seen while idle at `now`; its first sighting is kept.
  void waiting(const QDateTime& now) {
    if (!callSince_) callSince_ = now;
  }
  // The set `key` of applications was offered.
  void asked(const QString& key) { callAsked_ = key; }
  // A recording starts for the call: by its key, or (`tile`) by the bar's
  // call tile, which also makes it the call's at once.
  void recordFor(bool tile) {
    callAuto_ = true;
    if (tile) callSeen_ = true;
  }

 private:
  std::optional<QDateTime> callSince_;
  QString callAsked_;
  bool callAuto_ = false;
  std::optional<QDateTime> callGone_;
  bool callSeen_ = false;
  QString callCtx_;
};

}  // namespace nork
