#pragma once

// The trigger vocabulary of the bar's bindings: key chords and mouse buttons by
// name, with what makes each count as pressed, and the trigger styles.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "flow/flow_cfg.h"

namespace nork {

// Modifier bits of a chord. The values are those stored with the bindings'
// meaning; the X11 reader maps Control, Super (⌘), Alt (⌥) and Shift onto them.
namespace flowMod {
inline constexpr quint64 shift = 0x20000;
inline constexpr quint64 control = 0x40000;
inline constexpr quint64 option = 0x80000;
inline constexpr quint64 command = 0x100000;
inline constexpr quint64 function = 0x800000;  // no X11 key carries it
}  // namespace flowMod

// Side bits telling the right-hand key apart.
namespace flowSide {
inline constexpr quint64 rightCommand = 0x10;
inline constexpr quint64 rightOption = 0x40;
}  // namespace flowSide

struct FlowKey {
  QString name;
  QString label;
  quint64 flags = 0;
  quint64 side = 0;  // 0: either side
};

struct FlowMouseButton {
  QString name;
  QString label;
  quint32 button = 0;  // X11 button number
};

// In the order the binding editor offers them.
const QList<FlowKey>& flowKeys();
const QList<FlowMouseButton>& flowMouse();

bool isFlowMouseName(const QString& name);
bool isFlowKeyName(const QString& name);

// The label of a key or mouse name; none for a name in neither table.
std::optional<QString> flowKeyName(const QString& key);

// The binding's own style, else "auto" for a mouse button, else "hold".
QString flowHow(const FlowBind& b);

// The state of every input source at one moment, in the bits above.
struct FlowInputState {
  quint64 flags = 0;
  quint64 side = 0;
  QList<quint32> buttons;  // X11 buttons held
  bool escape = false;
  // An ordinary key (a letter, digit, punctuation, Return, Tab, Space, Delete).
  bool other = false;
};

// Whether the named trigger counts as down: every modifier it names is held
// (more do not hurt), and its side key when it names one. Unknown names never are.
bool flowKeyDown(const QString& name, const FlowInputState& state);

// Preference among triggers down at once: modifiers named plus one for a side;
// a mouse button weighs 1, an unknown name 0.
int flowKeyWeight(const QString& name);

}  // namespace nork
