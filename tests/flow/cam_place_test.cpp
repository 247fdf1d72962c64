// The camera bubble's place on the screen: the margins at both ends of its
// span, the limits of a bubble dragged past them, and the way back from a
// kept place to the same frame.
#include <gtest/gtest.h>

#include "flow/cam_place.h"

namespace nork {
namespace {

// A visible area that does not start at the screen's corner (a panel above).
const QRectF visible(0, 30, 1400, 870);

TEST(CamPlace, EndsOfTheSpanSitTwentyFourFromTheEdges) {
  EXPECT_EQ(camFrame(visible, 0, 0), QRectF(24, 54, 180, 180));
  EXPECT_EQ(camFrame(visible, 1, 1), QRectF(1400 - 24 - 180, 900 - 24 - 180, 180, 180));
}

TEST(CamPlace, DraggedPastAMarginKeepsTheEdge) {
  struct Case {
    QPointF topLeft;
    double x, y;
  } cases[] = {
      {{-50, 300}, 0, (300 - 54) / (870 - 228.0)},   // beyond the left margin
      {{500, 880}, (500 - 24) / (1400 - 228.0), 1},  // beyond the bottom margin
      {{5000, -40}, 1, 0},
      {{24, 54}, 0, 0},
  };
  for (const Case& c : cases) {
    const CamSpot spot = camSpot(visible, c.topLeft);
    EXPECT_NEAR(spot.x, c.x, 1e-12) << c.topLeft.x() << "," << c.topLeft.y();
    EXPECT_NEAR(spot.y, c.y, 1e-12) << c.topLeft.x() << "," << c.topLeft.y();
  }
}

TEST(CamPlace, AKeptPlaceGivesBackTheSameFrame) {
  for (const QPointF at : {QPointF(24, 54), QPointF(333.5, 401), QPointF(1196, 696)}) {
    const CamSpot spot = camSpot(visible, at);
    EXPECT_EQ(camFrame(visible, spot.x, spot.y).topLeft(), at);
  }
}

TEST(CamPlace, AnAreaTooSmallToMoveInKeepsTheBubbleAtItsStart) {
  const CamSpot spot = camSpot(QRectF(0, 0, 200, 200), QPointF(10, 10));
  EXPECT_EQ(spot.x, 0);
  EXPECT_EQ(spot.y, 0);
}

}  // namespace
}  // namespace nork
