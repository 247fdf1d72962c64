#pragma once

// The one-shot window picker of a window video: the next left click anywhere
// on the screen picks the window under it, the next key press cancels. Input
// already held when it is armed counts only once released and pressed again.

#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>
#include <memory>

class QTimer;

namespace nork {

class ScreenInputPoll;

class WindowPick : public QObject {
  Q_OBJECT
 public:
  // Polls the X display `display` (empty: $DISPLAY) from now on.
  explicit WindowPick(const QString& display, QObject* parent = nullptr);
  ~WindowPick() override;

  // Exactly one of them runs, once; the picker then deletes itself.
  std::function<void(QPoint rootPixel)> clicked;
  std::function<void()> cancelled;

  // It has taken its first look: input from now on counts.
  bool watching() const { return primed_; }

 private:
  void poll();
  void finish();

  std::unique_ptr<ScreenInputPoll> input_;
  QTimer* timer_ = nullptr;
  bool primed_ = false;
  bool leftWas = false;
  bool keyWas = false;
};

}  // namespace nork
