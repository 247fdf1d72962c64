#pragma once

// The bar's live settings as a test needs them; flow.json is left as it is.

#include "flow/flow_cfg.h"
#include "ui/bar/flow.h"

namespace nork::test {

template <typename Change>
void changeCfg(Flow& flow, Change change) {
  FlowCfg cfg = flow.cfg();
  change(cfg);
  flow.setCfg(cfg);
}

}  // namespace nork::test
