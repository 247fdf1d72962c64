// Where the bar and its neighbours go on a screen whose visible area does not
// start at the origin (a panel on top, a dock on the left).
#include <gtest/gtest.h>

#include "flow/bar_place.h"

namespace nork {
namespace {

const QRectF visible(40, 30, 1000, 700);  // x 40..1040, y 30..730

TEST(BarPlace, BarAtItsEdge) {
  const QSizeF bar(60, 260);
  const struct {
    const char* edge;
    double at;
    QRectF frame;
  } cases[] = {
      // On the left, at 0 the top meets the area's top, at 1 the bottom its bottom; 2 past the edge.
      {"left", 0, {38, 30, 60, 260}},
      {"left", 1, {38, 470, 60, 260}},
      {"left", 0.5, {38, 250, 60, 260}},
      {"right", 0.25, {1040 - 60 + 2, 140, 60, 260}},
      {"top", 0, {40, 28, 60, 260}},
      {"top", 1, {980, 28, 60, 260}},
      {"bottom", 0.5, {510, 730 - 260 + 2, 60, 260}},
      {"middle", 0, {38, 30, 60, 260}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(barFrame(visible, bar, c.edge, c.at), c.frame) << c.edge << " " << c.at;
}

TEST(BarPlace, SnapToTheNearestEdge) {
  const struct {
    const char* what;
    QRectF bar;
    const char* edge;
    double at;
  } cases[] = {
      // Centre 30 from the left and 20 from the bottom.
      {"corner goes to the nearer bottom", {40, 730 - 20 - 30, 60, 60}, "bottom", 0},
      {"near the right, halfway down", {1040 - 80, 30 + 220, 60, 260}, "right", 0.5},
      {"near the top, at the right end", {1040 - 60, 35, 60, 20}, "top", 1},
      // A centre outside the area still picks the edge it crossed.
      {"past the left edge", {-100, 200, 60, 260}, "left", 170.0 / 440},
      // As tall as the area: the divisor is 1 and the result kept within 0..1.
      {"full height on the left", {45, 30, 60, 700}, "left", 1},
      {"full height, pushed up", {45, 10, 60, 700}, "left", 0},
      {"full height, pushed down", {45, 50, 60, 700}, "left", 1},
  };
  for (const auto& c : cases) {
    const BarSnap s = snapBar(visible, c.bar);
    EXPECT_EQ(s.edge, c.edge) << c.what;
    EXPECT_NEAR(s.at, c.at, 1e-9) << c.what;
  }
}

// A click that does not move the bar snaps it back where it was: the 2-point
// overhang does not shift the edge or the position.
TEST(BarPlace, SnapOfAPlacedBarKeepsItsPlace) {
  for (const char* edge : {"left", "right", "top", "bottom"})
    for (double at : {0.0, 0.35, 1.0}) {
      const bool side = edge == QString("left") || edge == QString("right");
      const QSizeF bar = side ? QSizeF(60, 260) : QSizeF(260, 60);
      const BarSnap s = snapBar(visible, barFrame(visible, bar, edge, at));
      EXPECT_EQ(s.edge, edge);
      EXPECT_NEAR(s.at, at, 1e-9) << edge;
    }
}

TEST(BarPlace, ToastBesideTheBarInsideTheArea) {
  const QSizeF tip(200, 30);
  const QRectF left(38, 250, 60, 260), right(982, 250, 60, 260), top(500, 28, 260, 60),
      bottom(500, 672, 260, 60);
  EXPECT_EQ(tipFrame(left, tip, "left", visible), QRectF(106, 365, 200, 30));
  EXPECT_EQ(tipFrame(right, tip, "right", visible), QRectF(774, 365, 200, 30));
  EXPECT_EQ(tipFrame(top, tip, "top", visible), QRectF(530, 96, 200, 30));
  EXPECT_EQ(tipFrame(bottom, tip, "bottom", visible), QRectF(530, 634, 200, 30));
  // In a corner: pushed back in with 8 to spare.
  const QRectF corner(38, 30, 60, 40);
  EXPECT_EQ(tipFrame(corner, {200, 60}, "left", visible), QRectF(106, 38, 200, 60));
  EXPECT_EQ(tipFrame({1000, 700, 60, 40}, {200, 60}, "bottom", visible), QRectF(1040 - 208, 632, 200, 60));
  // No screen known: where the rule puts it.
  EXPECT_EQ(tipFrame(corner, {200, 60}, "left", std::nullopt), QRectF(106, 20, 200, 60));
}

TEST(BarPlace, NeighbourPanelsLineUpWithTheBar) {
  const QSizeF help(300, 400);
  EXPECT_EQ(nearFrame({38, 100, 60, 260}, help, "left", visible), QRectF(108, 100, 300, 400));
  EXPECT_EQ(nearFrame({982, 100, 60, 260}, help, "right", visible), QRectF(672, 100, 300, 400));
  EXPECT_EQ(nearFrame({300, 28, 260, 60}, help, "top", visible), QRectF(300, 98, 300, 400));
  EXPECT_EQ(nearFrame({300, 672, 260, 60}, help, "bottom", visible), QRectF(300, 262, 300, 400));
  // Low on the left edge: kept 10 inside the bottom; far right on top: 10 inside the right.
  EXPECT_EQ(nearFrame({38, 470, 60, 260}, help, "left", visible), QRectF(108, 730 - 410, 300, 400));
  EXPECT_EQ(nearFrame({980, 28, 60, 60}, help, "top", visible), QRectF(1040 - 310, 98, 300, 400));
}

}  // namespace
}  // namespace nork
