/*
 * Holds the tables of keys and mouse buttons that a binding may name, and answers from them
 * whether a trigger is held, what it is called and how wide it is. Lookups go through the tables
 * by name. A name in neither table has no label, is never down and weighs 0.
 */
#include "flow/flow_keys.h"

#include <bit>

namespace nork {

namespace {

// The pointer leads into a static table, so it stays valid after the call.
const FlowKey* keyOf(const QString& name) {
  for (const FlowKey& k : flowKeys())
    if (k.name == name) return &k;
  return nullptr;
}

const FlowMouseButton* buttonOf(const QString& name) {
  for (const FlowMouseButton& m : flowMouse())
    if (m.name == name) return &m;
  return nullptr;
}

}  // namespace

const QList<FlowKey>& flowKeys() {
  using namespace flowMod;
  static const QList<FlowKey> keys{
      {"ctrl_cmd", "Ctrl+Super", control | command, 0},
      {"ctrl_opt", "Ctrl+Alt", control | option, 0},
      {"ctrl_cmd_opt", "Ctrl+Super+Alt", control | command | option, 0},
      {"ctrl_opt_shift", "Ctrl+Alt+Shift", control | option | shift, 0},
      {"ctrl_cmd_shift", "Ctrl+Super+Shift", control | command | shift, 0},
      {"fn", "Fn", function, 0},
      {"ropt", "Правий Alt", option, flowSide::rightOption},
      {"rcmd", "Правий Super", command, flowSide::rightCommand},
      {"opt", "Alt", option, 0},
  };
  return keys;
}

const QList<FlowMouseButton>& flowMouse() {
  // The side buttons of a mouse are X11 buttons 8 (back, lower) and 9 (forward, upper).
  static const QList<FlowMouseButton> buttons{
      {"mouse4", "Миша: нижня бічна", 8},
      {"mouse5", "Миша: верхня бічна", 9},
  };
  return buttons;
}

bool isFlowMouseName(const QString& name) {
  return buttonOf(name) != nullptr;
}

bool isFlowKeyName(const QString& name) {
  return keyOf(name) != nullptr;
}

std::optional<QString> flowKeyName(const QString& key) {
  if (const FlowKey* k = keyOf(key)) return k->label;
  if (const FlowMouseButton* m = buttonOf(key)) return m->label;
  return std::nullopt;
}

QString flowHow(const FlowBind& b) {
  if (b.how) return *b.how;
  // Names in neither table get "hold" too.
  return isFlowMouseName(b.key) ? QStringLiteral("auto") : QStringLiteral("hold");
}

bool flowKeyDown(const QString& name, const FlowInputState& state) {
  if (const FlowMouseButton* m = buttonOf(name)) return state.buttons.contains(m->button);
  const FlowKey* k = keyOf(name);
  if (!k) return false;
  // Extra modifiers are allowed: with Ctrl, Super and Alt held, ctrl_cmd, ctrl_opt and
  // ctrl_cmd_opt are all down at once, and flowKeyWeight() tells the widest.
  if ((state.flags & k->flags) != k->flags) return false;
  return k->side == 0 || (state.side & k->side) != 0;
}

int flowKeyWeight(const QString& name) {
  if (buttonOf(name)) return 1;
  const FlowKey* k = keyOf(name);
  if (!k) return 0;
  // With one bit per modifier, ctrl_cmd_opt weighs 3. The side adds one, so "ropt" weighs 2 and
  // outranks "opt" with 1 when the right Alt satisfies both.
  return std::popcount(k->flags) + (k->side ? 1 : 0);
}

}  // namespace nork
