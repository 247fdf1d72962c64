/*
 * Ties a timer to a view's show and hide events through an event filter. The filter is a child of
 * the timer, so it lives exactly as long as the timer it drives.
 */
#include "ui/kit/shown_ticks.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace nork {

namespace {

class ShownGate : public QObject {
 public:
  ShownGate(QTimer* timer, std::function<void()> fresh)
      : QObject(timer), timer_(timer), fresh_(std::move(fresh)) {}

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Show) {
      timer_->start();
      if (fresh_) fresh_();
    } else if (e->type() == QEvent::Hide) {
      timer_->stop();
    }
    return false;
  }

 private:
  QTimer* timer_;
  std::function<void()> fresh_;
};

}  // namespace

void tickWhileShown(QTimer* timer, QWidget* view, std::function<void()> fresh) {
  view->installEventFilter(new ShownGate(timer, std::move(fresh)));
  // A view already on screen sends no new show event, so the timer is matched to its state here,
  // without calling fresh.
  if (view->isVisible())
    timer->start();
  else
    timer->stop();
}

}  // namespace nork
