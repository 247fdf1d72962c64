#include "flow/trigger_machine.h"

#include <algorithm>

namespace nork {

namespace {

constexpr qint64 holdMs = 300;             // a press this long is a hold, not a tap
constexpr qint64 doubleTapMs = 600;        // a second tap within this gives hands-free
constexpr qint64 widenMs = 900;            // a chord may grow this long after its press
constexpr qint64 cardTapMs = 450;          // a lone Control tap puts the card's text in
constexpr quint64 anyModifier = 0x9e0000;  // Shift, Control, Option, Command, Fn

qint64 since(const QDateTime& then, const QDateTime& now) {
  return then.msecsTo(now);
}

}  // namespace

FlowTriggerMachine::FlowTriggerMachine(const FlowCfg& cfg, BarModel& bar, FlowTriggerFields fields,
                                       FlowTriggerHost& host, std::function<QDateTime()> now, FlowAfter after,
                                       QObject* guard)
    : cfg_(cfg),
      bar_(bar),
      f_(fields),
      host_(host),
      now_(std::move(now)),
      after_(std::move(after)),
      guard_(guard) {}

QList<FlowBind> FlowTriggerMachine::considered() const {
  QList<FlowBind> binds = cfg_.binds;
  // Option dictates into the card while it has focus.
  if (host_.cardFocused())
    binds << FlowBind{QStringLiteral("opt"), QStringLiteral("plain"), false, std::nullopt};
  return binds;
}

QList<std::pair<FlowBind, int>> FlowTriggerMachine::pressedBinds(const FlowInputState& in) const {
  QList<std::pair<FlowBind, int>> out;
  for (const FlowBind& b : considered())
    if (flowKeyDown(b.key, in)) out.append({b, flowKeyWeight(b.key)});
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return out;
}

void FlowTriggerMachine::cancel() {
  if (!f_.on) return;
  f_.on = false;
  host_.stopCapture();
  bar_.mode.set(QStringLiteral("main"));
  host_.flash(QStringLiteral("Скасовано"), 1.2);
}

void FlowTriggerMachine::showListen() {
  if (cfg_.sound) host_.playTink();
  bar_.mode.set(QStringLiteral("listen"));
}

// A capture ends without a word: no toast, nothing recognised or kept.
void FlowTriggerMachine::drop() {
  f_.on = false;
  host_.stopCapture();
  bar_.mode.set(QStringLiteral("main"));
}

void FlowTriggerMachine::handsFree() {
  f_.hands = true;
  bar_.hands.set(true);
  showListen();
}

// True when the tick ends here.
bool FlowTriggerMachine::cardTap(const FlowInputState& in, const QDateTime& now) {
  if (!host_.cardShown() || f_.on || f_.busy) return false;
  const quint64 m = in.flags & anyModifier;
  if (m == 0) {
    const bool tap = f_.ctrlTap && f_.ctrlClean && since(*f_.ctrlTap, now) < cardTapMs;
    f_.ctrlTap.reset();
    if (tap) {
      host_.cardInsert();
      return true;
    }
  } else if (m == flowMod::control) {
    if (!f_.ctrlTap) {
      f_.ctrlTap = now;
      f_.ctrlClean = true;
    }
    if (in.other) f_.ctrlClean = false;
  } else {
    f_.ctrlClean = false;
  }
  return false;
}

void FlowTriggerMachine::tick(const FlowInputState& in) {
  if (!cfg_.on) return;
  const QDateTime now = now_();
  if (cardTap(in, now)) return;

  if (f_.on && in.escape) {
    cancel();
    f_.down = false;
    return;
  }
  if (!f_.on && in.escape && host_.assistantActive()) {
    if (host_.assistantStop()) {
      bar_.mode.set(QStringLiteral("main"));
      host_.flash(QStringLiteral("Бревуса зупинено"), 1.2);
    }
    return;
  }

  const QList<FlowBind> binds = considered();
  const QList<std::pair<FlowBind, int>> pressed = pressedBinds(in);

  if (f_.down) {
    const auto base =
        std::find_if(binds.begin(), binds.end(), [&](const FlowBind& b) { return b.key == f_.baseKey; });
    if (base != binds.end() && flowKeyDown(base->key, in)) {
      if (!f_.on) return;
      // An ordinary key typed while the trigger is held: the user is typing, not dictating.
      if (!f_.hands && !f_.skip && in.other) {
        drop();
        f_.skip = true;
        return;
      }
      if (pressed.isEmpty() || f_.width >= pressed.first().second || since(f_.downAt, now) >= widenMs) return;
      // A wider chord: its settings, but the capture still ends with the base key.
      const FlowBind& head = pressed.first().first;
      f_.width = pressed.first().second;
      f_.enter = head.enter;
      f_.mode = head.mode;
      return;
    }

    // Released.
    f_.down = false;
    if (f_.skip || !f_.on) return;
    if (since(f_.downAt, now) >= holdMs) {
      if (!f_.hands) host_.finish();
      return;
    }
    if (f_.how == QLatin1String("auto")) {
      handsFree();
      return;
    }
    if (f_.lastTap.isValid() && since(f_.lastTap, now) < doubleTapMs) {
      handsFree();
      f_.lastTap = QDateTime();
      return;
    }
    // A first tap: kept for a second one, dropped when none comes.
    f_.lastTap = now;
    const QDateTime stamp = now;
    after_(doubleTapMs / 1000.0, guard_, [this, stamp] {
      if (f_.on && !f_.hands && !f_.down && f_.lastTap == stamp) drop();
    });
    return;
  }

  if (pressed.isEmpty()) return;
  const FlowBind& head = pressed.first().first;
  f_.down = true;
  f_.downAt = now;
  f_.width = pressed.first().second;
  f_.baseKey = head.key;
  f_.skip = false;
  f_.how = flowHow(head);
  if (f_.on) {
    // The press that ends a hands-free capture does nothing on its release;
    // during a held capture it is the second press of a double tap.
    if (f_.hands) {
      host_.finish();
      f_.skip = true;
    }
    return;
  }
  if (f_.busy) return;
  f_.enter = head.enter;
  f_.mode = head.mode;
  if (f_.how == QLatin1String("toggle")) {
    host_.begin(true);
    f_.skip = true;
  } else {
    host_.begin(false);
  }
}

}  // namespace nork
