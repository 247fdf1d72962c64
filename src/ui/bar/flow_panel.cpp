#include "ui/bar/flow_panel.h"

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
  followFocus();
}

FlowPanel::FlowPanel(Qt::WindowFlags flags, const QString& title) : QWidget(nullptr, flags) {
  setAttribute(Qt::WA_TranslucentBackground);
  setWindowTitle(title);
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

void FlowPanel::mousePressEvent(QMouseEvent* e) {
  if (movable_ && e->button() == Qt::LeftButton) grab_ = e->position().toPoint();
  QWidget::mousePressEvent(e);
}

void FlowPanel::mouseMoveEvent(QMouseEvent* e) {
  if (grab_ && (e->buttons() & Qt::LeftButton)) move(e->globalPosition().toPoint() - *grab_);
  QWidget::mouseMoveEvent(e);
}

void FlowPanel::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) grab_.reset();
  QWidget::mouseReleaseEvent(e);
}

KeyPanel::KeyPanel(const QString& title) : FlowPanel(floating, title) {}

}  // namespace nork
