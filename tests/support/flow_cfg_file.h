#pragma once

// The bar's settings file as a test starts from, the way a user's earlier run
// left it: the controller made next reads it.

#include "flow/flow_cfg.h"

namespace nork::test {

// What flow.json holds now (the defaults when there is none), changed by `change`.
template <typename Change>
void editFlowCfg(Change change) {
  FlowCfg cfg = readFlowCfg().cfg;
  change(cfg);
  saveFlowCfg(cfg);
}

}  // namespace nork::test
