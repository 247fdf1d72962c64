#pragma once

// Where the live panel and the main window go, as plain arithmetic on screen
// rectangles (Qt's y axis runs downward: a rectangle's top is its smallest y).

#include <QRect>
#include <QString>
#include <optional>

#include "core/constants.h"

namespace nork {

inline constexpr int panelMinWidth = 320;
inline constexpr int panelMinHeight = 200;
inline constexpr int dockDefaultWidth = 380;

// The docked panel's width from the stored one (0 means unset): at least the
// minimum, then at most half the visible width, which wins on a narrow screen.
int dockWidth(double stored, const QRect& visible);

// The frame a mode gets with nothing stored: "dock" on the right edge at full
// height, "compact" and every other mode a fixed size near the top right corner.
QRect defaultPanelFrame(const QString& mode, const QRect& visible, double storedDockWidth);

// The frame the panel takes in a mode: the docked frame, or the stored frame when
// it is wide enough and still touches the visible area, else the default one.
QRect panelFrame(const QString& mode, const QRect& visible, double storedDockWidth,
                 const std::optional<QRect>& stored);

// The main window's frame after the side panel opens (widen) or closes: the
// width grows by the side panel's width, or shrinks by `added`, what the last
// widening really added; when widening would push the right edge off the
// screen the window grows to the left, never past the left edge, and it is
// never made wider than the screen's visible area.
QRect widenedFrame(const QRect& frame, bool widen, const std::optional<QRect>& visible,
                   int added = int(chatWidth));

}  // namespace nork
