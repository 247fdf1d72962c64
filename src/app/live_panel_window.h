#pragma once

// The floating window that holds the live recording panel while a meeting is
// recorded: above every window, on every desktop, never taking the focus from
// the application the user works in, neither when it appears nor when its keys
// are pressed; a click into one of its text fields gives it the keys until it
// loses them again.

#include <QWidget>

class QTimer;

namespace nork {

class LivePanelWindow : public QWidget {
  Q_OBJECT
 public:
  // `content` fills the window; without it a plain placeholder does.
  explicit LivePanelWindow(QWidget* content = nullptr);
  ~LivePanelWindow() override;

  // Brings it to the front without activating it.
  void present();
  // Starts the wait for `settled` afresh, also when nothing moved.
  void restartSettling();
  // Whether the user can move it; the docked panel stays where it is put.
  void setMovable(bool movable);
  bool movable() const { return movable_; }
  // Waiting for `settled`.
  bool settling() const;
  // Lets the window take the keyboard focus and asks for it: a click into a
  // text field of the panel does this.
  void takeKeys();

  bool eventFilter(QObject* watched, QEvent* event) override;

 Q_SIGNALS:
  // The user moved or resized the window and has let go of it for a moment.
  void settled();

 protected:
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void setTakesFocus(bool takes);
  static bool isTextField(const QWidget* w);

  QTimer* settle_;
  bool movable_ = true;
};

}  // namespace nork
