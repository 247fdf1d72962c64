#pragma once

// Whether any mouse button is held anywhere on the desktop, not only over the
// program's own windows.
namespace nork {

bool anyMouseButtonDown();

}  // namespace nork
