#pragma once

// The XFixes notices of the compositing manager's selection (_NET_WM_CM_S0)
// on Qt's own X connection.

#include <functional>

namespace nork {

// Calls `changed` on the main thread each time the selection's owner changes
// or goes, for the life of the application. False without Qt's X connection
// or the XFixes extension.
bool x11FollowCompositor(std::function<void()> changed);

}  // namespace nork
