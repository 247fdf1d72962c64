#pragma once

// Stored key codes name key positions (the virtual key codes of an ANSI keyboard).
// On X11 a position is a keycode: the evdev code of a standard PC keyboard plus 8,
// the same whatever layout (Ukrainian, English) is active.

#include <QtGlobal>
#include <optional>

namespace nork {

// The evdev code at the position of `code`; none for modifiers, fn and codes that
// name no key of a PC keyboard.
std::optional<quint32> evdevCodeFor(quint32 code);

// The X keycode at the position of `code`.
std::optional<quint8> x11KeycodeFor(quint32 code);

// The stored virtual key code of the key at an X keycode; none for keys a
// stored code cannot name.
std::optional<quint32> codeForX11Keycode(quint32 keycode);

}  // namespace nork
