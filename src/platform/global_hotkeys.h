#pragma once

// System-wide hot keys. One service serves every global key of the process (the
// fixed recorder keys and the keys other parts register); keys differ by id only,
// and every press ends up in hotKeyAction on the main thread.

#include <QtGlobal>

#include <functional>

namespace nork {

// One registered system-wide key: the X11 grab that holds it.
struct HotKeyRef {
  quint32 keycode = 0;
  quint32 modifiers = 0;
};

// Called with the hot-key id on the main thread; set once the application has launched.
inline std::function<void(quint32)> hotKeyAction;

// Modifier bits of a stored key combination. Stored combinations keep these values;
// on X11 command is Super and option is Alt.
inline constexpr quint32 hotKeyCommand = 0x100;
inline constexpr quint32 hotKeyShift = 0x200;
inline constexpr quint32 hotKeyOption = 0x800;
inline constexpr quint32 hotKeyControl = 0x1000;

// Registration statuses besides 0 (held) and the X server's error code (10,
// BadAccess, when another client holds the combination).
inline constexpr int hotKeyTaken = 10;        // held already, here or by another client
inline constexpr int hotKeyUnavailable = -2;  // no X11 display (offscreen, Wayland)
inline constexpr int hotKeyNoPosition = -3;   // the key code names no key of a PC keyboard

class GlobalHotKeys {
 public:
  virtual ~GlobalHotKeys() = default;

  // False when there is no display to grab keys on; then nothing registers.
  virtual bool available() const = 0;

  // Grabs the key at the position of `code` (a stored virtual key code) with the
  // modifier bits `mods`, whatever Caps Lock and Num Lock are. Presses reach
  // hotKeyAction with `id`. Returns 0 and fills `ref`, or the reason it failed.
  virtual int registerKey(quint32 id, quint32 code, quint32 mods, HotKeyRef& ref) = 0;

  // Withdraws a registration made here; unknown references are ignored.
  virtual void unregisterKey(const HotKeyRef& ref) = 0;
};

// The one service of the process, created on first use once the application
// object exists; on a platform other than X11 it is unavailable.
GlobalHotKeys& globalHotKeys();

// What the service does with a press: calls hotKeyAction with the id on the main
// thread after the current event has been handled; dropped while the action is empty.
void deliverHotKey(quint32 id);

}  // namespace nork
