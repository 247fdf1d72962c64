#pragma once

#include <QtGlobal>
#include <functional>
#include <optional>
#include <utility>

class QWindow;
struct xcb_connection_t;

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

// Follows the focus events of a window on a connection of its own to the
// display Qt uses, so that no event is taken from Qt.
class X11KeyboardWatch {
 public:
  explicit X11KeyboardWatch(QWindow* window);
  // Runs `asked` with the watch's connection after each question "where is the
  // keyboard" has gone to the server and before its answer is read: a test's
  // way to move the keyboard in between.
  X11KeyboardWatch(QWindow* window, std::function<void(xcb_connection_t*)> asked);
  X11KeyboardWatch(X11KeyboardWatch&& other) noexcept;
  ~X11KeyboardWatch();
  bool ok() const { return c_ != nullptr; }
  void restart();
  // Whether the window has had the keyboard since the restart, and has it now.
  std::optional<std::pair<bool, bool>> look();

 private:
  xcb_connection_t* c_ = nullptr;
  quint32 window_ = 0;
  bool had_ = false;
  std::function<void(xcb_connection_t*)> asked_;
};

// Whether a compositing manager runs on the default screen (it owns the
// _NET_WM_CM_S0 selection); without one, transparent pixels of a window show
// black. False without Qt's X connection.
bool x11Compositing();

}  // namespace nork
