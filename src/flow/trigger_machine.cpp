#include "flow/trigger_machine.h"

#include <algorithm>

#include "flow/dict_modes.h"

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

FlowTriggerMachine::FlowTriggerMachine(const FlowCfg& cfg, BarModel& bar, FlowCapture& capture,
                                       FlowTriggerHost& host, std::function<QDateTime()> now, FlowAfter after,
                                       QObject* guard)
    : cfg_(cfg),
      bar_(bar),
      c_(capture),
      host_(host),
      now_(std::move(now)),
      after_(std::move(after)),
      guard_(guard) {}

QList<FlowBind> FlowTriggerMachine::considered() const {
  QList<FlowBind> binds = cfg_.binds;
  // Option dictates into the card while it has focus.
  if (host_.cardFocused()) binds << FlowBind{QStringLiteral("opt"), dictMode::plain, false, std::nullopt};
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
  if (!c_.on()) return;
  c_.end();
  host_.stopCapture();
  bar_.mode.set(barScreen::main);
  host_.flash(QStringLiteral("Скасовано"), 1.2);
}

void FlowTriggerMachine::showListen() {
  if (cfg_.sound) host_.playTink();
  bar_.mode.set(barScreen::listen);
}

// A capture ends without a word: no toast, nothing recognised or kept.
void FlowTriggerMachine::drop() {
  c_.end();
  host_.stopCapture();
  bar_.mode.set(barScreen::main);
}

void FlowTriggerMachine::handsFree() {
  c_.goHandsFree();
  bar_.hands.set(true);
  showListen();
}

// True when the tick ends here.
bool FlowTriggerMachine::cardTap(const FlowInputState& in, const QDateTime& now) {
  if (!host_.cardShown() || c_.on() || c_.busy()) return false;
  const quint64 m = in.flags & anyModifier;
  if (m == 0) {
    const bool tap = c_.ctrlTap() && c_.ctrlClean() && since(*c_.ctrlTap(), now) < cardTapMs;
    c_.ctrlUp();
    if (tap) {
      host_.cardInsert();
      return true;
    }
  } else if (m == flowMod::control) {
    c_.ctrlDown(now);
    if (in.other) c_.ctrlSpoilt();
  } else {
    c_.ctrlSpoilt();
  }
  return false;
}

void FlowTriggerMachine::tick(const FlowInputState& in) {
  if (!cfg_.on) return;
  const QDateTime now = now_();
  if (cardTap(in, now)) return;

  if (c_.on() && in.escape) {
    cancel();
    c_.release();
    return;
  }
  if (!c_.on() && in.escape && host_.assistantActive()) {
    if (host_.assistantStop()) {
      bar_.mode.set(barScreen::main);
      host_.flash(QStringLiteral("Бревуса зупинено"), 1.2);
    }
    return;
  }

  const QList<FlowBind> binds = considered();
  const QList<std::pair<FlowBind, int>> pressed = pressedBinds(in);

  if (c_.down()) {
    const auto base =
        std::find_if(binds.begin(), binds.end(), [&](const FlowBind& b) { return b.key == c_.baseKey(); });
    if (base != binds.end() && flowKeyDown(base->key, in)) {
      if (!c_.on()) return;
      // An ordinary key typed while the trigger is held: the user is typing, not dictating.
      if (!c_.hands() && !c_.skip() && in.other) {
        drop();
        c_.skipRelease();
        return;
      }
      if (pressed.isEmpty() || c_.width() >= pressed.first().second || since(c_.downAt(), now) >= widenMs)
        return;
      // A wider chord: its settings, but the capture still ends with the base key.
      const FlowBind& head = pressed.first().first;
      c_.widen(pressed.first().second, head.dictMode, head.enter);
      return;
    }

    // Released.
    c_.release();
    if (c_.skip() || !c_.on()) return;
    if (since(c_.downAt(), now) >= holdMs) {
      if (!c_.hands()) host_.finish();
      return;
    }
    if (c_.how() == QLatin1String("auto")) {
      handsFree();
      return;
    }
    if (c_.lastTap().isValid() && since(c_.lastTap(), now) < doubleTapMs) {
      handsFree();
      c_.forgetTap();
      return;
    }
    // A first tap: kept for a second one, dropped when none comes.
    c_.tap(now);
    const QDateTime stamp = now;
    after_(doubleTapMs / 1000.0, guard_, [this, stamp] {
      if (c_.on() && !c_.hands() && !c_.down() && c_.lastTap() == stamp) drop();
    });
    return;
  }

  if (pressed.isEmpty()) return;
  const FlowBind& head = pressed.first().first;
  c_.press(now, pressed.first().second, head.key, flowHow(head));
  if (c_.on()) {
    // The press that ends a hands-free capture does nothing on its release;
    // during a held capture it is the second press of a double tap.
    if (c_.hands()) {
      host_.finish();
      c_.skipRelease();
    }
    return;
  }
  if (c_.busy()) return;
  c_.choose(head.dictMode, head.enter);
  if (c_.how() == QLatin1String("toggle")) {
    host_.begin(true);
    c_.skipRelease();
  } else {
    host_.begin(false);
  }
}

}  // namespace nork
