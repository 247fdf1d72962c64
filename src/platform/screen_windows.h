#pragma once

// Other programs' windows as a screen video picks them: by a point on the
// screen, and a chosen window's place for the capture.

#include <QtCore/QPoint>
#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtCore/QtGlobal>
#include <optional>

namespace nork {

struct ScreenWindow {
  quint32 id = 0;
  QRect area;  // root window pixels, frame excluded
  QString title;
};

// The front-most ordinary window under `point` (root pixels) that does not
// belong to process `ownPid`: docks, menus, panels and other non-normal windows
// are passed over. Its title is its name, else its program's class, else
// "вікно". None when no such window is there or the display `display` (empty:
// $DISPLAY) cannot be reached.
std::optional<ScreenWindow> screenWindowAt(const QString& display, QPoint point, qint64 ownPid);

// Where window `id` is now, in root pixels; none when it is gone or unmapped.
std::optional<QRect> screenWindowArea(const QString& display, quint32 id);

}  // namespace nork

namespace nork {

// The mouse and keyboard as a poll sees them, on the whole screen and without a
// grab, so a click still reaches the window under it. Which keys are down is
// never kept or told: only whether any is.
class ScreenInputPoll {
 public:
  struct State {
    bool leftDown = false;
    bool anyKeyDown = false;
    QPoint pointer;  // root pixels
  };

  explicit ScreenInputPoll(const QString& display);  // empty: $DISPLAY
  ~ScreenInputPoll();
  ScreenInputPoll(const ScreenInputPoll&) = delete;
  ScreenInputPoll& operator=(const ScreenInputPoll&) = delete;

  // None when the display cannot be reached.
  std::optional<State> read();

 private:
  struct Impl;
  Impl* d_;
};

}  // namespace nork
