#include "ui/kit/key_deliveries.h"

#include <QKeyEvent>

namespace nork {

bool KeyDeliveries::first(QObject* receiver, QEvent* event) {
  if (event->type() == QEvent::KeyRelease) {
    // A press is over once its key comes up: a later press may reuse the
    // same address.
    event_ = nullptr;
    at_.clear();
    return true;
  }
  if (event->type() != QEvent::KeyPress || !receiver->isWidgetType()) return true;
  auto* widget = static_cast<QWidget*>(receiver);
  const int key = static_cast<QKeyEvent*>(event)->key();
  // Qt walks up from the widget that had the key, one parent at a time.
  const bool onward =
      event == event_ && key == key_ && at_ && !at_->isWindow() && at_->parentWidget() == widget;
  event_ = event;
  key_ = key;
  at_ = widget;
  return !onward;
}

}  // namespace nork
