#pragma once

// Stored key codes name key positions (the virtual key codes of an ANSI
// keyboard); a key event's native scan code names a position on this desktop,
// the same whatever layout (Ukrainian, English) is active.

#include <QtGlobal>
#include <optional>

namespace nork {

// The native scan code at the position of `code`; none for modifiers, fn and
// codes that name no key of a PC keyboard.
std::optional<quint32> nativeKeyFor(quint32 code);

// The stored code of the key at a native scan code; none for keys a stored
// code cannot name.
std::optional<quint32> codeForNativeKey(quint32 nativeKey);

}  // namespace nork
