#pragma once

// Which presses of a held hot key are new ones: a held key repeats, as a
// release and a press at the same time or, with detectable repeat, as presses
// alone, and its action runs once per real press.

#include <QtGlobal>

namespace nork {

// With detectable repeat, repeats follow each other far faster; a press later
// than this is a new one even if its release was missed.
constexpr quint32 keyRepeatWindowMs = 1000;

// What is known of one key, by the server's times in milliseconds.
struct KeyHeld {
  bool down = false;
  quint32 pressedAt = 0;
  quint32 releasedAt = 0;
};

inline void keyReleased(KeyHeld& held, quint32 time) {
  held.down = false;
  held.releasedAt = time;
}

// True when the press at `time` is a new press rather than a repeat. Without
// detectable repeat the server sends each repeat as a release and a press at
// one time, so a press with no such release is new, whether or not the last
// release reached this client: the key may have gone up while another client
// held the keyboard.
inline bool keyPressed(KeyHeld& held, quint32 time, bool detectableRepeat) {
  const bool repeat = held.releasedAt == time ||
                      (detectableRepeat && held.down && quint32(time - held.pressedAt) < keyRepeatWindowMs);
  held.down = true;
  held.pressedAt = time;
  return !repeat;
}

}  // namespace nork
