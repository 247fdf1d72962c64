#pragma once

// What the desk tools need of the program, given by a test that does not look
// at it: nothing happens. A test that looks at one gives its own in its place.

#include "app/desk_tools.h"
#include "ui/bar/flow.h"

namespace nork::test {

inline FlowNeeds quietFlowNeeds() {
  return FlowNeeds{
      .openMain = [] {},
      .openSettings = [] {},
      .filed = [] {},
      .startTask = [](const QByteArray&) {},
      .whenFree = [](const std::function<void()>& then) { then(); },
      .tiles = {},
  };
}

// The user keeps the program running when asked to quit.
inline DeskNeeds quietDeskNeeds() {
  return DeskNeeds{
      .openMain = [] {},
      .openSettings = [] {},
      .quit = [] { return false; },
      .filed = [] {},
  };
}

}  // namespace nork::test
