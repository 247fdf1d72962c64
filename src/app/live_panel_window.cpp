#include "app/live_panel_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "core/constants.h"
#include "ui/kit/colors.h"
#include "app/panel_placement.h"
#include "platform/window_hints.h"
#include "platform/x11/motif_hints.h"

namespace nork {

LivePanelWindow::LivePanelWindow(QWidget* content)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint),
      settle_(new QTimer(this)) {
  setWindowTitle(QStringLiteral("Nork · запис"));
  // Appearing takes no focus from the program the user works in (X11 gets a
  // user time of 0); a click into a field takes it, as the fields need keys.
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
}

void LivePanelWindow::present() {
  winId();  // the native window must exist for the hints
  keepAboveOnAllDesktops(windowHandle());
  x11SetMovable(windowHandle(), movable_);
  show();
  raise();
}

void LivePanelWindow::setMovable(bool movable) {
  movable_ = movable;
  if (windowHandle()) x11SetMovable(windowHandle(), movable);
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
