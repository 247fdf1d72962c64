#pragma once

// The one-shot window picker of a window video: the next left click anywhere
// on the screen picks the window under it, the next key press cancels. Input
// already held when it is armed counts only once released and pressed again.

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

#include "platform/input_state.h"

class QSocketNotifier;
class QTimer;

namespace nork {

class ScreenInputPoll;

class WindowPick : public QObject {
  Q_OBJECT
 public:
  // Watches the X display `display` (empty: $DISPLAY) from now on: a click or
  // a key that comes while the program is still busy counts all the same.
  explicit WindowPick(const QString& display, QObject* parent = nullptr);
  ~WindowPick() override;

  // Exactly one of them runs, once; the picker then deletes itself.
  std::function<void(QPoint rootPixel)> clicked;
  std::function<void()> cancelled;

  // It has taken its first look: input from now on counts.
  bool watching() const { return primed_; }

 private:
  void poll();
  void drain();
  // A new press of the left button picks, of a key cancels.
  void act(bool click, bool key);
  void finish();

  std::unique_ptr<ScreenInputPoll> input_;
  std::unique_ptr<InputReader> events_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* timer_ = nullptr;
  bool primed_ = false;
  bool done_ = false;
  InputSample last_;     // as the events last left it
  bool leftWas = false;  // as the poll last saw them
  bool keyWas = false;
};

}  // namespace nork
