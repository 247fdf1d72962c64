/*
 * Shows a frameless popup card next to an anchor widget. popUp() settles the size, lets
 * popoverPosition() choose the spot, then shows and activates the panel. Resizing renews the
 * corner mask where windows cannot be translucent, and hiding emits closed().
 */
#include "ui/kit/popover.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <algorithm>

#include "core/constants.h"
#include "platform/window_hints.h"
#include "ui/kit/colors.h"
#include "ui/kit/shapes.h"

namespace nork {

namespace {

constexpr int gap = 6;

}  // namespace

Popover::Popover(QWidget* anchor) : QFrame(anchor, Qt::Popup | Qt::FramelessWindowHint), anchor_(anchor) {
  setAttribute(Qt::WA_TranslucentBackground);
  setContentsMargins(12, 12, 12, 12);
}

QPoint popoverPosition(const QRect& anchor, const QSize& size, const QRect& screen) {
  int x = anchor.x() + (anchor.width() - size.width()) / 2;
  int y = anchor.bottom() + 1 + gap;
  // Flips above only if the panel fits there; otherwise it stays below, even if cut off. With an
  // anchor 20 high at y 700, a panel 100 high and a screen 800 high, y starts at 726, would end at
  // 826, and becomes 700 - 6 - 100 = 594.
  if (y + size.height() > screen.bottom() + 1 && anchor.top() - gap - size.height() >= screen.top())
    y = anchor.top() - gap - size.height();
  // The inner max keeps the upper bound from dropping below the lower one, which std::clamp
  // requires; a panel wider than the screen lines up with its left edge.
  x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
  return {x, y};
}

void Popover::popUp() {
  adjustSize();
  const QRect anchor(anchor_->mapToGlobal(QPoint(0, 0)), anchor_->size());
  const QScreen* screen = anchor_->screen();
  move(popoverPosition(anchor, size(), screen ? screen->availableGeometry() : QRect(0, 0, 10000, 10000)));
  show();
  activateWindow();
}

QRegion roundedMask(const QSize& size, double radius) {
  return QRegion(continuousRect(QRectF(QPointF(0, 0), QSizeF(size)), radius).toFillPolygon().toPolygon());
}

void Popover::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Without a compositor the corners outside the card would be black.
  if (!translucentWindows()) setMask(roundedMask(size(), cardCorner));
}

void Popover::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QFrame::keyPressEvent(event);
}

void Popover::hideEvent(QHideEvent* event) {
  QFrame::hideEvent(event);
  Q_EMIT closed();
}

void Popover::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.fillPath(continuousRect(r, cardCorner), Qt::white);
  innerStroke(p, QRectF(rect()), cardCorner, colorHex(0xCBD5E1), 1);
}

}  // namespace nork
