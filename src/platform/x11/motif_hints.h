#pragma once

class QWindow;

namespace nork {

// Lets the window manager move a window, or not, through the Motif hints on
// Qt's own X connection, keeping the decorations and other functions Qt set.
// Does nothing without that connection.
void x11SetMovable(QWindow* window, bool movable);

}  // namespace nork
