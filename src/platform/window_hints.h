#pragma once

// Window-manager hints the program's own windows need beyond Qt's flags.

#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

class QObject;
class QWindow;

namespace nork {

// Keeps a top-level window above the others and on every desktop, where the
// window manager supports it. Call it after the native window exists; before the
// window is shown the hints go straight onto it, afterwards they are asked of the
// window manager. Does nothing off X11.
void keepAboveOnAllDesktops(QWindow* window);

// Lets the window manager move a window, or not, keeping the decorations and
// other functions Qt set. Does nothing off X11.
void setWindowMovable(QWindow* window, bool movable);

// Raises a shown window and has it take the keyboard focus, also while another
// program holds the focus: on X11 the window manager is asked
// through _NET_ACTIVE_WINDOW as for a direct request of the user, which its
// focus-stealing prevention lets through.
void bringToFront(QWindow* window);

// The window that holds the keyboard as the display server sees it now, by
// its native id, whichever program it belongs to; none where the server
// cannot be asked.
std::optional<quint64> keyboardHolder();

// Whether a window has had the keyboard, from the display server's own focus
// events: a focus that came and went between two looks is still seen, and a
// notice from before the watch began never counts.
class KeyboardWatch {
 public:
  explicit KeyboardWatch(QWindow* window);
  ~KeyboardWatch();
  KeyboardWatch(const KeyboardWatch&) = delete;
  KeyboardWatch& operator=(const KeyboardWatch&) = delete;

  // From now on only a new focus counts.
  void restart();
  struct Seen {
    bool had = false;  // since the restart
    bool has = false;  // now
  };
  // None where the server cannot be asked.
  std::optional<Seen> look();

 private:
  struct Impl;
  std::unique_ptr<Impl> d_;
};

// Whether a window's transparent pixels show what lies below it. On X11 only
// while a compositing manager runs; otherwise they are black, and a window with
// round corners has to cut them off with a mask.
bool translucentWindows();

// Calls `changed` on the main thread whenever a compositing manager comes or
// goes, for as long as `receiver` lives, so a window can follow at once rather
// than at its next show. Does nothing off X11.
void followCompositor(QObject* receiver, std::function<void()> changed);

}  // namespace nork
