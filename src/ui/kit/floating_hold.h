#pragma once

// The program's floating windows (the bar and its panels, the toast, the card,
// the quick panels) kept off the screen while a picture of the screen is taken
// and looked at. A window shown meanwhile, or shown again, waits for the end of
// the hold; one hidden meanwhile stays hidden, so a toast whose time ran out
// does not come back. Menus and tips up at the start close for good; those of
// the overlays come and go as usual.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

class QScreen;
class QWidget;

namespace nork {

class FloatingHold : public QObject {
 public:
  struct Place {
    QScreen* screen = nullptr;
    QRect rect;
  };

  // The floating windows alone, or every window of the program but a modal
  // dialog (hiding one would end it).
  enum class Reach { floating, every };

  ~FloatingHold() override;

  // Takes every shown window in reach off the screen and keeps any other off
  // until release(); the places they covered. A second hold adds to the first.
  QList<Place> hold(Reach reach = Reach::floating);
  // What is still meant to be shown comes back.
  void release();
  bool held() const { return holding_; }

  // A borderless window that stays above others, a menu or a tip.
  static bool floats(const QWidget* w);

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keepOff(QWidget* w);
  bool reaches(const QWidget* w) const;

  bool holding_ = false;
  Reach reach_ = Reach::floating;
  QList<QPointer<QWidget>> kept_;
};

}  // namespace nork
