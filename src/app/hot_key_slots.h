#pragma once

// Process-wide hot-key slots, filled once the application has launched.

#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

namespace nork {

// One registered system-wide key: the X11 grab that holds it.
struct HotKeyRef {
  quint32 keycode = 0;
  quint32 modifiers = 0;
};

// Called with the hot-key id on the main thread.
inline std::function<void(quint32)> hotKeyAction;
inline std::array<std::optional<HotKeyRef>, 11> hotKeyRefs;

}  // namespace nork
