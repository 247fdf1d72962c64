#include "ui/kit/floating_hold.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <utility>

namespace nork {

FloatingHold::~FloatingHold() {
  release();
}

bool FloatingHold::floats(const QWidget* w) {
  constexpr Qt::WindowFlags floating = Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;
  const Qt::WindowType type = w->windowType();
  return type == Qt::Popup || type == Qt::ToolTip ||
         (type == Qt::Tool && (w->windowFlags() & floating) == floating);
}

bool FloatingHold::reaches(const QWidget* w) const {
  if (reach_ == Reach::floating) return floats(w);
  return w->windowType() != Qt::Desktop && !w->isModal();
}

QList<FloatingHold::Place> FloatingHold::hold(Reach reach) {
  if (!holding_) {
    holding_ = true;
    qApp->installEventFilter(this);
  }
  if (reach == Reach::every) reach_ = reach;
  QList<Place> places;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isVisible() || !reaches(w) || w->testAttribute(Qt::WA_DontShowOnScreen)) continue;
    places << Place{w->screen(), w->frameGeometry()};
    const Qt::WindowType type = w->windowType();
    w->hide();
    // A menu or a tip would take the mouse, or mean nothing, once back.
    if (type == Qt::Popup || type == Qt::ToolTip) continue;
    // Shown again but not on the screen: whoever owns it still sees it shown
    // and does not show it once more, and its hiding is kept for the release.
    keepOff(w);
    w->show();
  }
  return places;
}

void FloatingHold::keepOff(QWidget* w) {
  w->setAttribute(Qt::WA_DontShowOnScreen);
  if (!kept_.contains(w)) kept_ << w;
}

bool FloatingHold::eventFilter(QObject* watched, QEvent* event) {
  // The show event comes before the window is mapped, and the mapping asks
  // for the attribute: a floating panel shown during the hold stays off the
  // screen. Menus and tips shown meanwhile are the overlays' own and pass.
  if (holding_ && event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    const Qt::WindowType type = w->windowType();
    if (w->isWindow() && type != Qt::Popup && type != Qt::ToolTip && reaches(w) &&
        !w->testAttribute(Qt::WA_DontShowOnScreen))
      keepOff(w);
  }
  return QObject::eventFilter(watched, event);
}

void FloatingHold::release() {
  if (!holding_) return;
  holding_ = false;
  reach_ = Reach::floating;
  if (qApp) qApp->removeEventFilter(this);
  for (const QPointer<QWidget>& w : std::exchange(kept_, {})) {
    if (!w) continue;
    w->setAttribute(Qt::WA_DontShowOnScreen, false);
    if (!w->isVisible()) continue;
    // Shown off the screen: only a new show maps it.
    w->hide();
    w->show();
  }
}

}  // namespace nork
