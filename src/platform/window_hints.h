#pragma once

// Window-manager hints the program's own windows need beyond Qt's flags.

#include <QtGlobal>
#include <optional>

class QWindow;

namespace nork {

// Keeps a top-level window above the others and on every desktop, where the
// window manager supports it. Call it after the native window exists; before the
// window is shown the hints go straight onto it, afterwards they are asked of the
// window manager. Does nothing off X11.
void keepAboveOnAllDesktops(QWindow* window);

// Raises a shown window and has it take the keyboard focus, also while another
// program holds the focus: on X11 the window manager is asked
// through _NET_ACTIVE_WINDOW as for a direct request of the user, which its
// focus-stealing prevention lets through.
void bringToFront(QWindow* window);

// The window that holds the keyboard as the display server sees it now, by
// its native id, whichever program it belongs to; none where the server
// cannot be asked.
std::optional<quint64> keyboardHolder();

// Whether `window` holds the keyboard as the display server sees it now; the
// toolkit's own word on a focus change can come hundreds of milliseconds
// late. None where the server cannot be asked.
std::optional<bool> holdsKeyboard(QWindow* window);

// Whether a window's transparent pixels show what lies below it. On X11 only
// while a compositing manager runs; otherwise they are black, and a window with
// round corners has to cut them off with a mask.
bool translucentWindows();

}  // namespace nork
