#pragma once

// What pasting into another program needs from the desktop: the window in
// front, bringing a window to the front, and a synthetic Ctrl+V.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace nork {

struct PasteWindow {
  quint32 window = 0;
  qint64 pid = 0;  // 0 when the window does not tell
  QString bundle;  // the class of its program; empty when it has none

  // The same program: by process when both tell theirs, else the same window.
  bool sameProgram(const PasteWindow& other) const {
    return pid && other.pid ? pid == other.pid : window == other.window;
  }
};

class PasteDesk {
 public:
  virtual ~PasteDesk() = default;
  virtual std::optional<PasteWindow> front() const = 0;
  // Asks the window manager to bring the window forward; does not wait.
  virtual void activate(const PasteWindow& window) = 0;
  // Synthetic keys can be sent at all.
  virtual bool canPress() const = 0;
  // Ctrl and the key at V's place, whatever the layout; may block for some
  // milliseconds, so not on the main thread. Like every press here, it first
  // lets go of the modifiers the user still holds, so they do not join in.
  virtual void pressPaste() = 0;
  // Ctrl+Shift and the key at V's place: a terminal's paste, where Ctrl+V
  // alone would quote the next key.
  virtual void pressTerminalPaste() = 0;
  // Ctrl and the key at C's place.
  virtual void pressCopy() = 0;
  // Return alone.
  virtual void pressReturn() = 0;
};

// The display's, on connections of its own; off X11 it sees no window and
// presses nothing.
PasteDesk& pasteDesk();

}  // namespace nork
