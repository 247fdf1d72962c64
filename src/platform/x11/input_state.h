#pragma once

// The server's key and button state at one moment, read without any grab or
// event selection: every keycode held, and every pointer button held, 8 and 9
// (a mouse's side buttons) included, which the core pointer state leaves out.

#include <QtGlobal>
#include <array>
#include <optional>

struct _XDisplay;

namespace nork {

struct X11InputSample {
  std::array<quint8, 32> keys{};  // bit n: keycode n is down
  quint32 buttons = 0;            // bit n: button n is down

  bool key(quint32 keycode) const { return keycode < 256 && (keys[keycode / 8] >> (keycode % 8)) & 1; }
  bool button(quint32 n) const { return n < 32 && (buttons >> n) & 1; }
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

 private:
  _XDisplay* display_ = nullptr;
  int pointer_ = -1;  // the master pointer; -1 without XInput2
};

}  // namespace nork
