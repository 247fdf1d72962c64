#pragma once

#include <memory>

#include "platform/clipboard_source.h"

namespace nork {

// The clipboard on X11: the count follows Qt's clipboard-changed signal, the
// contents are fetched on a connection of their own in a worker thread
// (large copies arrive in pieces), the front application comes from EWMH.
// Null when the application does not run on the xcb platform.
std::unique_ptr<ClipboardSource> makeX11ClipboardSource();

}  // namespace nork
