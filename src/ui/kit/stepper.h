#pragma once

// A labelled stepper in the small control size: the label, then a pair of
// small arrows that step the value by one within a range. A value set from
// outside is shown as it is, even outside the range, and reported to no one;
// only the user's steps call `changed`.

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;

namespace nork {

class Stepper : public QWidget {
 public:
  Stepper(int min, int max, int value, std::function<QString(int)> label, QWidget* parent = nullptr);

  int value() const { return value_; }
  void setValue(int value);
  QString text() const;

  // One step up or down, as the arrows do; a step that cannot move does nothing.
  void stepUp();
  void stepDown();

  std::function<void(int)> changed;

  QLabel* label() const { return label_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }

 private:
  void refresh();
  void step(int to);

  int min_;
  int max_;
  int value_;
  std::function<QString(int)> format_;
  QLabel* label_;
  QToolButton* up_;
  QToolButton* down_;
};

}  // namespace nork
