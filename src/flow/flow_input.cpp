/*
 * Translates one raw sample of held keys and buttons into the state that the trigger bindings are
 * matched against. Each call starts from an empty state and keeps nothing of earlier samples; only
 * the translated keycodes are worked out once and reused.
 */
#include "flow/flow_input.h"

#include <QList>

#include "platform/key_positions.h"

namespace nork {

namespace {

// Keycodes of the modifier keys: their evdev codes plus 8, whatever the layout.
constexpr quint32 leftControl = 37, rightControl = 105;
constexpr quint32 leftShift = 50, rightShift = 62;
constexpr quint32 leftAlt = 64, rightAlt = 108;
constexpr quint32 leftSuper = 133, rightSuper = 134;

// The stored codes 0 to 52 are the ordinary keys; 53 is Escape.
constexpr quint32 escapeCode = 53;

// Codes without a native key are left out.
const QList<quint32>& ordinaryKeycodes() {
  static const QList<quint32> codes = [] {
    QList<quint32> out;
    for (quint32 code = 0; code < escapeCode; ++code)
      if (const auto k = nativeKeyFor(code)) out << *k;
    return out;
  }();
  return codes;
}

}  // namespace

FlowInputState flowInputFrom(const InputSample& s) {
  FlowInputState in;
  if (s.key(leftControl) || s.key(rightControl)) in.flags |= flowMod::control;
  if (s.key(leftShift) || s.key(rightShift)) in.flags |= flowMod::shift;
  if (s.key(leftAlt) || s.key(rightAlt)) in.flags |= flowMod::option;
  if (s.key(leftSuper) || s.key(rightSuper)) in.flags |= flowMod::command;
  // The right-hand keys count twice, in flags and in side: "opt" then matches either Alt, while
  // "ropt" also needs the side bit.
  if (s.key(rightAlt)) in.side |= flowSide::rightOption;
  if (s.key(rightSuper)) in.side |= flowSide::rightCommand;
  for (quint32 n = 1; n < 32; ++n)
    if (s.button(n)) in.buttons << n;
  // The fallback 9 is Escape's evdev code 1 plus 8.
  static const quint32 escape = nativeKeyFor(escapeCode).value_or(9);
  in.escape = s.key(escape);
  for (quint32 k : ordinaryKeycodes())
    if (s.key(k)) {
      in.other = true;
      break;
    }
  return in;
}

}  // namespace nork
