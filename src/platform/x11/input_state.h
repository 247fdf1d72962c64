#pragma once

// The server's key and button state at one moment, read without any grab:
// every keycode held, and every pointer button held, 8 and 9 (a mouse's side
// buttons) included, which the core pointer state leaves out. Read once, or
// followed through XInput2's raw events so that nothing has to be polled.

#include <QtGlobal>
#include <array>
#include <functional>
#include <optional>

struct _XDisplay;

namespace nork {

struct X11InputSample {
  std::array<quint8, 32> keys{};  // bit n: keycode n is down
  quint32 buttons = 0;            // bit n: button n is down

  bool key(quint32 keycode) const { return keycode < 256 && (keys[keycode / 8] >> (keycode % 8)) & 1; }
  bool button(quint32 n) const { return n < 32 && (buttons >> n) & 1; }

  friend bool operator==(const X11InputSample&, const X11InputSample&) = default;
};

class X11InputReader {
 public:
  // Its own connection to `display`, or to $DISPLAY when null.
  explicit X11InputReader(const char* display = nullptr);
  ~X11InputReader();
  X11InputReader(const X11InputReader&) = delete;
  X11InputReader& operator=(const X11InputReader&) = delete;

  bool ok() const { return display_ != nullptr; }
  // Keys always; buttons only when asked, one more round trip.
  std::optional<X11InputSample> read(bool withButtons);

  // Follows every key and button from now on through the raw events of the
  // master devices on the root window: no grab, and delivered whichever window
  // has the keyboard. False without XInput2 2.2.
  bool follow();
  // What is held as the events so far leave it.
  const X11InputSample& state() const { return state_; }
  // The connection to watch for readability while following; -1 otherwise.
  int fd() const;
  // Takes the events that arrived and calls `changed` with the state after
  // each one that changed a key or button.
  void drain(const std::function<void(const X11InputSample&)>& changed);

 private:
  _XDisplay* display_ = nullptr;
  int pointer_ = -1;  // the master pointer; -1 without XInput2
  int opcode_ = -1;   // XInput's major opcode; -1 without 2.2
  bool following_ = false;
  X11InputSample state_;
};

}  // namespace nork
