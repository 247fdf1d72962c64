#pragma once

// The recorder's running state, for tests that check what a start, a pause or
// a stop left behind.

#include "recorder/recorder.h"

namespace nork {

struct RecorderPeer {
  static std::unique_ptr<ChunkWriter>& rec(Recorder& r) { return r.rec; }
  static QPointer<QTimer>& partTimer(Recorder& r) { return r.partTimer; }
  static QPointer<QTimer>& guardTimer(Recorder& r) { return r.guardTimer; }
  static std::shared_ptr<void>& awake(Recorder& r) { return r.awake; }
  static std::shared_ptr<void>& wake(Recorder& r) { return r.wake; }
  static std::shared_ptr<SysTap>& sys(Recorder& r) { return r.sys; }
  static const QDateTime& micStart(Recorder& r) { return r.micStart; }
  static const QDateTime& partStart(Recorder& r) { return r.partStart; }
  static const QList<NoteLine>& noteTimes(Recorder& r) { return r.noteTimes; }
  static double pausedTotal(Recorder& r) { return r.pausedTotal; }
};

}  // namespace nork
