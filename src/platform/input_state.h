#pragma once

// The desktop's key and button state, read without any grab: every key held,
// by its native key code, and every pointer button held, a mouse's side
// buttons included. Read once, or followed through the display server's own
// events so that nothing has to be polled.

#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace nork {

struct InputSample {
  std::array<quint8, 32> keys{};  // bit n: native key code n is down
  quint32 buttons = 0;            // bit n: button n is down

  bool key(quint32 keycode) const { return keycode < 256 && (keys[keycode / 8] >> (keycode % 8)) & 1; }
  bool button(quint32 n) const { return n < 32 && (buttons >> n) & 1; }

  friend bool operator==(const InputSample&, const InputSample&) = default;
};

class InputReader {
 public:
  virtual ~InputReader() = default;

  // It reached the display server.
  virtual bool ok() const = 0;
  // Keys always; buttons only when asked, one more round trip.
  virtual std::optional<InputSample> read(bool withButtons) = 0;

  // Follows every key and button from now on, delivered whichever window has
  // the keyboard. False where the server cannot report them.
  virtual bool follow() = 0;
  // What is held as the events so far leave it.
  virtual const InputSample& state() const = 0;
  // The connection to watch for readability while following; -1 otherwise.
  virtual int fd() const = 0;
  // Takes the events that arrived and calls `changed` with the state after
  // each one that changed a key or button.
  virtual void drain(const std::function<void(const InputSample&)>& changed) = 0;
};

// A reader with its own connection to `display`, or to the session's display
// when null.
std::unique_ptr<InputReader> inputReader(const char* display = nullptr);

}  // namespace nork
