// The controller's work that the bar's later features fill in; until then the
// timers and the tiles reach these and nothing happens.

#include "ui/bar/flow.h"

namespace nork {

// The bar's state from the recorders, every 0.5 s.
void Flow::syncState() {}

// A tile of the bar by its id.
void Flow::act(const QString&) {}

}  // namespace nork
