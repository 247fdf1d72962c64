#pragma once

// Screenshot and screen video during the meeting. The capture belongs to the
// screen-recording service the row is given.

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/need.h"
#include "ui/live/live_clock.h"

class QTimer;

namespace nork {

class PanelKey;

// What the row needs of the screen-recording service; each is given, none
// has an empty default.
struct ScreenActions {
  Need<void()> screenshot;
  Need<void()> startScreen;  // the whole screen, no camera, no title
  Need<void()> pickWindow;   // one window, no camera
  Need<void()> stopScreen;
  Need<bool()> scrOn;                      // a screen video runs
  Need<std::optional<QDateTime>()> since;  // when it really started
  // Calls `changed` whenever a video starts or ends, for as long as `context` lives.
  Need<void(QObject* context, std::function<void()> changed)> observe;
};

class ScreenRow : public QWidget {
  Q_OBJECT
 public:
  explicit ScreenRow(ScreenActions actions, LiveClock clock = systemClock(), QWidget* parent = nullptr);
  void refresh();

  PanelKey* shotKey() const { return shot_; }
  PanelKey* screenKey() const { return screen_; }
  PanelKey* windowKey() const { return window_; }
  PanelKey* stopKey() const { return stop_; }

 private:
  ScreenActions actions_;
  LiveClock clock_;
  PanelKey* shot_;
  PanelKey* screen_;
  PanelKey* window_;
  PanelKey* stop_;
  QTimer* timer_;
};

}  // namespace nork
