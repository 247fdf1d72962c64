#pragma once

#include <QtGlobal>
#include <optional>

class QWindow;

namespace nork {

// Adds the "above" and "sticky" states and the all-desktops desktop to a window
// on Qt's own X connection. An unmapped window gets them as properties, which the
// window manager reads when it maps it; a mapped one asks the window manager
// through client messages to the root window. Does nothing without that connection.
void x11KeepAboveOnAllDesktops(QWindow* window);

// Asks the window manager to raise and focus a mapped window, sent as a pager
// would for a click of the user (source indication 2). Does nothing without
// Qt's X connection.
void x11Activate(QWindow* window);

// The window that has the server's input focus (0 or 1 for none or the
// pointer's root); none without Qt's X connection.
std::optional<quint32> x11KeyboardHolder();

// Whether the server's input focus is on `window` or inside it; none without
// Qt's X connection.
std::optional<bool> x11HoldsKeyboard(QWindow* window);

// Whether a compositing manager runs on the default screen (it owns the
// _NET_WM_CM_S0 selection); without one, transparent pixels of a window show
// black. False without Qt's X connection.
bool x11Compositing();

}  // namespace nork
