#pragma once

// Screenshot and screen video during the meeting. The capture belongs to the
// screen-recording service; until one is given the keys stay, disabled.

#include <QDateTime>
#include <QWidget>
#include <functional>
#include <optional>

#include "ui/live/live_clock.h"

class QTimer;

namespace nork {

class PanelKey;

struct ScreenActions {
  std::function<void()> screenshot;
  std::function<void()> startScreen;  // the whole screen, no camera, no title
  std::function<void()> pickWindow;   // one window, no camera
  std::function<void()> stopScreen;
  std::function<bool()> scrOn;                      // a screen video runs
  std::function<std::optional<QDateTime>()> since;  // when it really started
  // Calls `changed` whenever a video starts or ends, for as long as `context` lives.
  std::function<void(QObject* context, std::function<void()> changed)> observe;
  bool ready() const {
    return screenshot && startScreen && pickWindow && stopScreen && scrOn && since && observe;
  }
};

class ScreenRow : public QWidget {
  Q_OBJECT
 public:
  explicit ScreenRow(ScreenActions actions = {}, LiveClock clock = systemClock(), QWidget* parent = nullptr);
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
  QTimer* timer_ = nullptr;
};

}  // namespace nork
