#pragma once

#include <optional>

namespace nork {

// The server's pointer state on Qt's own X connection: whether one of the
// buttons 1 to 5 is down. None without that connection.
std::optional<bool> x11AnyButtonDown();

}  // namespace nork
