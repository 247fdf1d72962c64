#pragma once

// Tells a key press's first delivery from the later ones. Qt hands a key that
// a widget leaves ignored (a line edit's Return, after it has acted on it) on
// to the widget's parent, and an application-wide filter sees it once more
// there; a window's own key map must act only on the first.

#include <QPointer>
#include <QWidget>

class QEvent;

namespace nork {

class KeyDeliveries {
 public:
  // True for every event but a key press travelling on to the parent of the
  // widget that had it before; call it from the filter for each event.
  bool first(QObject* receiver, QEvent* event);

 private:
  const QEvent* event_ = nullptr;
  int key_ = 0;
  QPointer<QWidget> at_;
};

}  // namespace nork
