// The trigger vocabulary: labels, the style a binding falls back to, and when
// a named trigger counts as down and how heavily.
#include <gtest/gtest.h>

#include "flow/flow_keys.h"

namespace nork {
namespace {

TEST(FlowKeys, LabelsAndStyles) {
  EXPECT_EQ(flowKeyName("mouse5"), QString("Миша: верхня бічна"));
  EXPECT_EQ(flowKeyName("ctrl_cmd"), QString("Ctrl+Super"));
  EXPECT_EQ(flowKeyName("ropt"), QString("Правий Alt"));
  EXPECT_EQ(flowKeyName("mouse6"), std::nullopt);
  EXPECT_EQ(flowKeyName(""), std::nullopt);

  EXPECT_EQ(flowHow({"mouse4", "plain", true}), "auto");
  EXPECT_EQ(flowHow({"ctrl_cmd", "plain", true}), "hold");
  EXPECT_EQ(flowHow({"nowhere", "plain", true}), "hold");
  EXPECT_EQ(flowHow({"mouse4", "plain", true, QString("toggle")}), "toggle");
  EXPECT_EQ(flowHow({"ctrl_cmd", "plain", true, QString("toggle")}), "toggle");
}

TEST(FlowKeys, WhenATriggerIsDown) {
  using namespace flowMod;
  const FlowInputState ctrlAltSuper{control | option | command, 0, {}};
  const FlowInputState leftAlt{option, 0, {}};
  const FlowInputState rightAlt{option, flowSide::rightOption, {}};
  const FlowInputState rightSuper{command, flowSide::rightCommand, {}};
  const FlowInputState sideButton{0, 0, {8}};
  const struct {
    const char* name;
    FlowInputState state;
    bool down;
  } cases[] = {
      // Extra modifiers do not stop a chord.
      {"ctrl_cmd", ctrlAltSuper, true},
      {"ctrl_opt", ctrlAltSuper, true},
      {"ctrl_cmd_opt", ctrlAltSuper, true},
      {"ctrl_cmd_shift", ctrlAltSuper, false},
      {"ctrl_cmd", {control, 0, {}}, false},
      // A side key needs that side.
      {"ropt", leftAlt, false},
      {"opt", leftAlt, true},
      {"ropt", rightAlt, true},
      {"rcmd", rightAlt, false},
      {"rcmd", rightSuper, true},
      {"ropt", {option, flowSide::rightCommand, {}}, false},
      {"mouse4", sideButton, true},
      {"mouse5", sideButton, false},
      {"mouse4", ctrlAltSuper, false},
      // A name in neither table never fires.
      {"ctrl_alt_del", ctrlAltSuper, false},
      {"", sideButton, false},
  };
  for (const auto& c : cases) EXPECT_EQ(flowKeyDown(c.name, c.state), c.down) << c.name;
}

TEST(FlowKeys, HeavierChordsWin) {
  EXPECT_EQ(flowKeyWeight("ctrl_cmd_opt"), 3);
  EXPECT_EQ(flowKeyWeight("ctrl_cmd"), 2);
  EXPECT_EQ(flowKeyWeight("ropt"), 2);
  EXPECT_EQ(flowKeyWeight("opt"), 1);
  EXPECT_EQ(flowKeyWeight("mouse4"), 1);
  EXPECT_EQ(flowKeyWeight("nowhere"), 0);
}

}  // namespace
}  // namespace nork
