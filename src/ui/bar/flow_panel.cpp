#include "ui/bar/flow_panel.h"

#include <QMouseEvent>
#include <QWindow>

#include "platform/window_hints.h"

namespace nork {

namespace {

constexpr Qt::WindowFlags floating = Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint;

}  // namespace

FlowPanel::FlowPanel() : FlowPanel(floating | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
}

FlowPanel::FlowPanel(Qt::WindowFlags flags) : QWidget(nullptr, flags) {
  setAttribute(Qt::WA_TranslucentBackground);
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

KeyPanel::KeyPanel() : FlowPanel(floating) {}

}  // namespace nork
