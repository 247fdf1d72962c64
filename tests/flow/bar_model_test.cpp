// The bar's hover rule on the test's own clock: it opens under the mouse and
// closes a second after the last leave, unless a pick or the tour holds it.
#include <gtest/gtest.h>

#include "flow/bar_model.h"
#include "manual_after.h"

namespace nork {
namespace {

TEST(BarModelHover, ClosesOneSecondAfterTheLastLeave) {
  test::ManualAfter clock;
  BarModel m(clock.after());
  QList<BarField> told;
  QObject::connect(&m, &BarModel::changed, [&](BarField f) { told << f; });

  m.hover(true);
  EXPECT_TRUE(m.open());
  EXPECT_EQ(told, QList<BarField>{BarField::open});
  m.hover(false);
  clock.runUntil(0.99);
  EXPECT_TRUE(m.open());
  clock.runUntil(1.0);
  EXPECT_FALSE(m.open());

  // Back within the second: the pending close finds a newer hover and stays its hand.
  m.hover(true);
  m.hover(false);
  clock.runUntil(1.5);
  m.hover(true);
  clock.runUntil(5);
  EXPECT_TRUE(m.open());
  // Two leaves: only the later one closes.
  m.hover(false);
  clock.runUntil(5.5);
  m.hover(false);
  clock.runUntil(6.2);
  EXPECT_TRUE(m.open());
  clock.runUntil(6.5);
  EXPECT_FALSE(m.open());
}

TEST(BarModelHover, PickKeepsItOpenUntilTheChoiceIsOver) {
  test::ManualAfter clock;
  BarModel m(clock.after());
  m.hover(true);
  m.mode.set("pick");
  m.hover(false);
  clock.runUntil(3.5);
  EXPECT_TRUE(m.open());
  m.mode.set("main");
  clock.runUntil(4.0);
  EXPECT_FALSE(m.open());
}

TEST(BarModelHover, TourHighlightStopsTheChecks) {
  test::ManualAfter clock;
  BarModel m(clock.after());
  m.hover(true);
  m.hl.set("rec");
  m.hover(false);
  clock.runUntil(1.0);
  EXPECT_TRUE(m.open());
  EXPECT_EQ(clock.pending(), 0u);
  m.hl.set("");
  clock.runUntil(10);
  EXPECT_TRUE(m.open());
}

TEST(BarModelHover, AModelGoneBeforeTheCheckIsLeftAlone) {
  test::ManualAfter clock;
  auto* m = new BarModel(clock.after());
  m->hover(false);
  delete m;
  clock.runUntil(2);  // must not touch the freed model
  EXPECT_EQ(clock.pending(), 0u);
}

TEST(BarModel, StartValuesAndVertical) {
  BarModel m;
  EXPECT_EQ(m.mode(), "main");
  EXPECT_EQ(m.edge(), "left");
  EXPECT_EQ(m.at(), 0.5);
  EXPECT_FALSE(m.open());
  EXPECT_TRUE(m.tip().isEmpty());
  for (const char* edge : {"left", "right"}) {
    m.edge.set(edge);
    EXPECT_TRUE(m.vertical()) << edge;
  }
  for (const char* edge : {"top", "bottom", "", "Left", "centre"}) {
    m.edge.set(edge);
    EXPECT_FALSE(m.vertical()) << edge;
  }
}

}  // namespace
}  // namespace nork
