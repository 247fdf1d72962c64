#pragma once

#include <memory>

#include "platform/global_hotkeys.h"

namespace nork {

// The hot-key service on Qt's own X connection; null when the application does not
// run on the xcb platform.
std::unique_ptr<GlobalHotKeys> makeX11HotKeys();

}  // namespace nork
