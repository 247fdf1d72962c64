#include "ui/bar/flow_panel.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include "platform/window_hints.h"

namespace nork {

namespace {

constexpr Qt::WindowFlags floating = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

// The last window that took the focus and may have it, to give it back to
// when a platform activates a panel that must never have it.
QPointer<QWindow> lastFocus;

void followFocus() {
  static bool following = false;
  if (following) return;
  following = true;
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* w) {
    if (w && !w->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) lastFocus = w;
  });
}

}  // namespace

FlowPanel::FlowPanel(const QString& title) : FlowPanel(floating | Qt::WindowDoesNotAcceptFocus, title) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  // Never the active window, so Qt would show none of its tips without this.
  setAttribute(Qt::WA_AlwaysShowToolTips);
  followFocus();
}

FlowPanel::FlowPanel(Qt::WindowFlags flags, const QString& title) : QWidget(nullptr, flags) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(title);
  // A compositor that goes leaves the clear pixels black: cut to the shape at once.
  followCompositor(this, [this] {
    if (shape_.isEmpty()) return;
    applyShape();
    update();
  });
}

bool FlowPanel::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate && windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) &&
      lastFocus && lastFocus != windowHandle())
    lastFocus->requestActivate();
  return QWidget::event(e);
}

void FlowPanel::showFront() {
  // Before the first mapping the hints go onto the window itself; afterwards
  // they are asked of the window manager.
  winId();
  keepAboveOnAllDesktops(windowHandle());
  show();
  raise();
}

void FlowPanel::setIgnoresMouse(bool ignores) {
  setWindowFlag(Qt::WindowTransparentForInput, ignores);
}

void FlowPanel::keepShape(const QRegion& shape) {
  if (shape == shape_) return;
  shape_ = shape;
  applyShape();
}

void FlowPanel::applyShape() {
  const QRegion wanted = shape_.isEmpty() || translucentWindows() ? QRegion() : shape_;
  if (wanted == mask()) return;
  if (wanted.isEmpty())
    clearMask();
  else
    setMask(wanted);
}

void FlowPanel::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  // A compositor may have come or gone while the panel was hidden.
  if (!shape_.isEmpty()) applyShape();
}

void FlowPanel::setMovableByBackground(bool movable) {
  if (movable == movable_) return;
  movable_ = movable;
  // The window sees the mouse before any widget in it does: a drag starting
  // on a painted view or a tile still moves the panel.
  winId();
  if (movable)
    windowHandle()->installEventFilter(this);
  else
    windowHandle()->removeEventFilter(this);
}

bool FlowPanel::eventFilter(QObject* watched, QEvent* e) {
  if (watched != windowHandle() || !movable_) return QWidget::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::MouseButtonPress: {
      const auto* m = static_cast<QMouseEvent*>(e);
      if (m->button() != Qt::LeftButton) break;
      press_ = m->globalPosition().toPoint();
      grab_ = *press_ - pos();
      dragging_ = dragged_ = false;
      dropped_.reset();
      break;
    }
    case QEvent::MouseMove: {
      const auto* m = static_cast<QMouseEvent*>(e);
      if (!grab_ || !(m->buttons() & Qt::LeftButton)) break;
      const QPoint at = m->globalPosition().toPoint();
      if (!dragging_ && (at - *press_).manhattanLength() < QApplication::startDragDistance()) break;
      dragging_ = true;
      dropped_ = at - *grab_;
      move(*dropped_);
      return true;  // a drag is no hover over what lies under the pointer
    }
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(e)->button() != Qt::LeftButton) break;
      dragged_ = dragging_;
      dragging_ = false;
      grab_.reset();
      press_.reset();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, e);
}

KeyPanel::KeyPanel(const QString& title) : FlowPanel(floating, title) {}

}  // namespace nork
