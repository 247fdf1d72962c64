#include "app/live_panel_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "app/panel_placement.h"
#include "core/constants.h"
#include "platform/window_hints.h"
#include "ui/kit/colors.h"

namespace nork {

LivePanelWindow::LivePanelWindow(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus),
      settle_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Nork · запис"));
  // Appearing and clicks on its keys take no focus from the program the user
  // works in; a click into one of its fields does (takeKeys).
  setAttribute(Qt::WA_ShowWithoutActivating);
  setMinimumSize(panelMinWidth, panelMinHeight);
  resize(380, 620);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  if (!content) {
    auto* label = new QLabel(QStringLiteral("Nork · запис"));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    content = label;
  }
  layout->addWidget(content);
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, page);
  setPalette(pal);

  // X11 has no "end of live resize": the frame counts as chosen once it rests.
  settle_->setSingleShot(true);
  settle_->setInterval(300);
  connect(settle_, &QTimer::timeout, this, &LivePanelWindow::settled);
  qApp->installEventFilter(this);
}

LivePanelWindow::~LivePanelWindow() = default;

void LivePanelWindow::takeKeys() {
  QWindow* handle = windowHandle();
  if (!handle || !isVisible()) return;
  if (handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus)) setTakesFocus(true);
  if (!isActiveWindow()) bringToFront(handle);
}

void LivePanelWindow::setTakesFocus(bool takes) {
  QWindow* handle = windowHandle();
  if (!handle || handle->flags().testFlag(Qt::WindowDoesNotAcceptFocus) == !takes) return;
  handle->setFlag(Qt::WindowDoesNotAcceptFocus, !takes);
  // Changing the flags writes the window manager's hints anew: put back ours.
  setWindowMovable(handle, movable_);
}

bool LivePanelWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    if (w->window() == this && isTextField(w)) takeKeys();
  }
  return QWidget::eventFilter(watched, event);
}

bool LivePanelWindow::isTextField(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (qobject_cast<const QLineEdit*>(p) || qobject_cast<const QPlainTextEdit*>(p) ||
        qobject_cast<const QTextEdit*>(p))
      return p->isEnabled();
    if (p->isWindow()) break;
  }
  return false;
}

void LivePanelWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // Done with typing, the panel goes back to leaving the focus alone.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) setTakesFocus(false);
}

void LivePanelWindow::present() {
  winId();  // the native window must exist for the hints
  keepAboveOnAllDesktops(windowHandle());
  setWindowMovable(windowHandle(), movable_);
  show();
  raise();
}

void LivePanelWindow::setMovable(bool movable) {
  movable_ = movable;
  if (windowHandle()) setWindowMovable(windowHandle(), movable);
}

void LivePanelWindow::restartSettling() {
  settle_->start();
}

bool LivePanelWindow::settling() const {
  return settle_->isActive();
}

void LivePanelWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  settle_->start();
}

void LivePanelWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  settle_->start();
}

// The panel has no close button; it lives as long as the recording, whatever
// the window manager offers.
void LivePanelWindow::closeEvent(QCloseEvent* event) {
  if (event->spontaneous())
    event->ignore();
  else
    QWidget::closeEvent(event);
}

}  // namespace nork
