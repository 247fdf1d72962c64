#pragma once

// The trigger poll's view of the keyboard and mouse, from the X server's raw
// state (native key codes are X keycodes): Control, Super (⌘), Alt (⌥) and Shift by either side, the right
// Alt and right Super apart, Escape, the ordinary keys, and the held buttons. No X11 key carries Fn, so a
// binding on Fn never counts as down.

#include "flow/flow_keys.h"
#include "platform/input_state.h"

namespace nork {

FlowInputState flowInputFrom(const InputSample& sample);

}  // namespace nork
