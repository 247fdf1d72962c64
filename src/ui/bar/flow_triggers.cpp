// The triggers of the controller: the X server's key and button state, followed
// through its input events (or, on a server without them, read every 12 ms),
// into the trigger machine, which drives the dictation session. The machine
// acts only when the state changes, so an event per change is all it needs.

#include <QDateTime>
#include <QSocketNotifier>

#include "flow/flow_input.h"
#include "flow/trigger_machine.h"
#include "platform/input_state.h"
#include "platform/sounds.h"
#include "ui/bar/flow.h"

namespace nork {

namespace {

class FlowTriggerBridge : public FlowTriggerHost {
 public:
  explicit FlowTriggerBridge(Flow& flow) : flow_(flow) {}

  void begin(bool handsFree) override {
    if (flow_.dictation()) flow_.dictation()->begin(handsFree);
  }
  void finish() override {
    if (flow_.dictation()) flow_.dictation()->finish();
  }
  void stopCapture() override {
    if (flow_.dictation()) flow_.dictation()->stopCapture();
  }
  void flash(const QString& text, double seconds) override { flow_.flash(text, seconds); }
  void playTink() override { playSound(QStringLiteral("Tink")); }
  bool assistantActive() const override { return flow_.brevusActive(); }
  bool assistantStop() override { return flow_.brevusStop(); }
  bool cardShown() const override { return flow_.cardShown(); }
  bool cardFocused() const override { return flow_.cardFocused(); }
  void cardInsert() override { flow_.cardInsert(); }

 private:
  Flow& flow_;
};

}  // namespace

struct FlowTriggerRig {
  explicit FlowTriggerRig(Flow& flow, FlowAfter after)
      : host(flow),
        machine(
            flow.cfg(), flow.bar(), flow.capture(), host, [] { return QDateTime::currentDateTime(); },
            std::move(after), &flow) {}

  FlowTriggerBridge host;
  FlowTriggerMachine machine;
  // Its own connection; without an X server the poll reads nothing.
  std::unique_ptr<InputReader> reader = inputReader();
};

FlowTriggerRig& Flow::triggers() {
  if (!triggers_) triggers_ = std::make_shared<FlowTriggerRig>(*this, after_);
  return *triggers_;
}

bool Flow::followKeys() {
  FlowTriggerRig& t = triggers();
  if (!t.reader->ok()) return true;
  if (!t.reader->follow()) return false;
  const auto take = [this] {
    triggers().reader->drain([this](const InputSample& sample) {
      if (started_ && cfg_.on) triggers().machine.tick(flowInputFrom(sample));
    });
  };
  auto* notifier = new QSocketNotifier(t.reader->fd(), QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, take);
  // Events read while the reader started wait in its queue, not on the socket.
  take();
  return true;
}

void Flow::keys() {
  if (!cfg_.on) return;
  FlowTriggerRig& t = triggers();
  if (!t.reader->ok()) return;
  // The pointer costs a round trip of its own; only mouse bindings need it.
  const bool buttons = std::any_of(cfg_.binds.begin(), cfg_.binds.end(),
                                   [](const FlowBind& b) { return isFlowMouseName(b.key); });
  if (const auto sample = t.reader->read(buttons)) t.machine.tick(flowInputFrom(*sample));
}

void Flow::cancel() {
  triggers().machine.cancel();
}

void Flow::showListen() {
  triggers().machine.showListen();
}

}  // namespace nork
