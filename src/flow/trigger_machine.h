#pragma once

// The dictation triggers: one tick of the 12 ms poll follows one press at a
// time and decides by timing whether it is held (push to talk), tapped or
// double tapped (hands-free), toggled, widened into a larger chord, or cancelled
// with Escape. A lone Control tap also puts the AI card's text in, and Escape
// stops the voice assistant.

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <utility>

#include "flow/bar_model.h"
#include "flow/flow_after.h"
#include "flow/flow_capture.h"
#include "flow/flow_cfg.h"
#include "flow/flow_keys.h"

namespace nork {

// The dictation session as the triggers see it.
class FlowDictation {
 public:
  virtual ~FlowDictation() = default;
  // A capture starts, hands-free or held as long as its trigger.
  virtual void begin(bool handsFree) = 0;
  // The capture ends and is processed.
  virtual void finish() = 0;
  // The microphone stops; nothing of the capture is kept.
  virtual void stopCapture() = 0;
};

// What the triggers drive outside themselves.
class FlowTriggerHost {
 public:
  virtual ~FlowTriggerHost() = default;
  // The dictation session: a capture starts (hands-free or held), ends and is
  // processed, or its microphone stops with nothing kept.
  virtual void begin(bool handsFree) = 0;
  virtual void finish() = 0;
  virtual void stopCapture() = 0;
  virtual void flash(const QString& text, double seconds) = 0;
  virtual void playTink() = 0;
  // The AI result card: shown at all, shown and focused, and its text put in.
  virtual bool cardShown() const { return false; }
  virtual bool cardFocused() const { return false; }
  virtual void cardInsert() {}
  // The voice assistant, busy or speaking; stopping it tells whether anything stopped.
  virtual bool assistantActive() const { return false; }
  virtual bool assistantStop() { return false; }
};

class FlowTriggerMachine {
 public:
  // `guard` owns the capture; the delayed single-tap check runs only while it lives.
  FlowTriggerMachine(const FlowCfg& cfg, BarModel& bar, FlowCapture& capture, FlowTriggerHost& host,
                     std::function<QDateTime()> now, FlowAfter after, QObject* guard);

  void tick(const FlowInputState& in);
  // Escape: a running capture ends with nothing kept.
  void cancel();
  void showListen();

  // The binds down now with their widths, widest first, ties in list order.
  QList<std::pair<FlowBind, int>> pressedBinds(const FlowInputState& in) const;

 private:
  QList<FlowBind> considered() const;
  void drop();
  void handsFree();
  bool cardTap(const FlowInputState& in, const QDateTime& now);

  const FlowCfg& cfg_;
  BarModel& bar_;
  FlowCapture& c_;
  FlowTriggerHost& host_;
  std::function<QDateTime()> now_;
  FlowAfter after_;
  QObject* guard_;
};

}  // namespace nork
