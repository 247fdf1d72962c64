#include <gtest/gtest.h>

#include "app/panel_placement.h"

namespace nork {
namespace {

// A visible area with a menu bar of 30 at the top: x 100..1540, y 30..900.
const QRect wide(100, 30, 1440, 870);

TEST(PanelPlacement, DockWidth) {
  struct Case {
    double stored;
    QRect visible;
    int width;
  } cases[] = {
      {0, wide, 380},    // absent or 0: the default
      {200, wide, 320},  // below the minimum
      {320, wide, 320},
      {500, wide, 500},  // kept on a screen at least 1000 wide
      {500, QRect(0, 0, 1000, 700), 500},
      {200, QRect(0, 0, 600, 400), 300},  // half the width wins on a narrow screen
      {0, QRect(0, 0, 600, 400), 300},
      {5000, wide, 720},
      {-40, wide, 320},
      {std::numeric_limits<double>::quiet_NaN(), wide, 380},
  };
  for (const Case& c : cases) EXPECT_EQ(dockWidth(c.stored, c.visible), c.width) << c.stored;
}

TEST(PanelPlacement, FramePerMode) {
  struct Case {
    const char* mode;
    double dockWidth;
    std::optional<QRect> stored;
    QRect frame;
  } cases[] = {
      // Docked: on the right edge, full visible height; a stored frame plays no part.
      {"dock", 0, std::nullopt, QRect(1540 - 380, 30, 380, 870)},
      {"dock", 500, QRect(0, 0, 900, 900), QRect(1540 - 500, 30, 500, 870)},
      // Defaults near the top right corner.
      {"compact", 0, std::nullopt, QRect(1540 - 376, 40, 360, 470)},
      {"free", 0, std::nullopt, QRect(1540 - 436, 50, 420, 740)},
      {"other", 0, std::nullopt, QRect(1540 - 436, 50, 420, 740)},
      // A stored frame wins when wide enough and still on the visible area.
      {"compact", 0, QRect(200, 300, 400, 500), QRect(200, 300, 400, 500)},
      {"free", 0, QRect(1500, 850, 320, 200), QRect(1500, 850, 320, 200)},          // only a corner on screen
      {"compact", 0, QRect(200, 300, 319, 500), QRect(1540 - 376, 40, 360, 470)},   // too narrow
      {"compact", 0, QRect(3000, 300, 400, 500), QRect(1540 - 376, 40, 360, 470)},  // display gone
      {"free", 0, QRect(), QRect(1540 - 436, 50, 420, 740)},  // unparsable text reads as empty
  };
  for (const Case& c : cases) EXPECT_EQ(panelFrame(c.mode, wide, c.dockWidth, c.stored), c.frame) << c.mode;
}

TEST(PanelPlacement, MainWindowWidening) {
  const QRect screen(0, 0, 1920, 1050);
  struct Case {
    QRect frame;
    bool widen;
    std::optional<QRect> visible;
    QRect result;
  } cases[] = {
      // Flush against the right edge: moves 400 to the left and widens by 400.
      {QRect(740, 50, 1180, 760), true, screen, QRect(340, 50, 1580, 760)},
      // Room on the right: grows to the right.
      {QRect(100, 50, 1180, 760), true, screen, QRect(100, 50, 1580, 760)},
      // Never past the left edge, and never wider than the screen: the panel's
      // field and send button stay on it.
      {QRect(300, 50, 1800, 760), true, screen, QRect(0, 50, 1920, 760)},
      {QRect(200, 50, 1400, 760), true, QRect(0, 0, 1600, 900), QRect(0, 50, 1600, 760)},
      {QRect(100, 30, 1180, 700), true, QRect(0, 0, 1366, 740), QRect(0, 30, 1366, 700)},
      // Already wider than the screen: left as wide as it is.
      {QRect(0, 50, 2000, 760), true, screen, QRect(0, 50, 2000, 760)},
      // Narrowing keeps the left edge.
      {QRect(340, 50, 1580, 760), false, screen, QRect(340, 50, 1180, 760)},
      // Off every screen: only the width changes.
      {QRect(740, 50, 1180, 760), true, std::nullopt, QRect(740, 50, 1580, 760)},
      // A screen that does not start at 0.
      {QRect(1920 + 740, 50, 1180, 760), true, QRect(1920, 0, 1920, 1050), QRect(1920 + 340, 50, 1580, 760)},
  };
  for (const Case& c : cases) EXPECT_EQ(widenedFrame(c.frame, c.widen, c.visible), c.result) << c.frame.x();

  // Narrowing takes back what the widening added, not a whole panel's width.
  const QRect laptop(0, 0, 1366, 740);
  const QRect opened = widenedFrame(QRect(100, 30, 1180, 700), true, laptop);
  EXPECT_EQ(widenedFrame(opened, false, laptop, opened.width() - 1180), QRect(0, 30, 1180, 700));
}

}  // namespace
}  // namespace nork
