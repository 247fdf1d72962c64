#pragma once

// The X server's key and button state: every keycode held, and every pointer
// button held, 8 and 9 (a mouse's side buttons) included, which the core
// pointer state leaves out; followed through XInput2's raw events.

#include <functional>
#include <optional>

#include "platform/input_state.h"

struct _XDisplay;

namespace nork {

using X11InputSample = InputSample;

class X11InputReader final : public InputReader {
 public:
  // Its own connection to `display`, or to $DISPLAY when null.
  explicit X11InputReader(const char* display = nullptr);
  ~X11InputReader() override;
  X11InputReader(const X11InputReader&) = delete;
  X11InputReader& operator=(const X11InputReader&) = delete;

  bool ok() const override { return display_ != nullptr; }
  std::optional<X11InputSample> read(bool withButtons) override;

  // Through the raw events of the master devices on the root window: no
  // grab. False without XInput2 2.2.
  bool follow() override;
  const X11InputSample& state() const override { return state_; }
  int fd() const override;
  void drain(const std::function<void(const X11InputSample&)>& changed) override;

 private:
  _XDisplay* display_ = nullptr;
  int pointer_ = -1;  // the master pointer; -1 without XInput2
  int opcode_ = -1;   // XInput's major opcode; -1 without 2.2
  bool following_ = false;
  X11InputSample state_;
};

}  // namespace nork
