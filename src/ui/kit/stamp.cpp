/*
 * Draws widgets into off-screen pixmaps for list rows and tells whether a live row still holds the
 * focus or an open popup.
 */
#include "ui/kit/stamp.h"

#include <QApplication>

namespace nork {

QPixmap stampPixmap(QWidget* w, double dpr, QWidget::RenderFlags flags) {
  QPixmap pixmap(w->size() * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  w->render(&pixmap, QPoint(), QRegion(), flags);
  return pixmap;
}

bool liveRowInUse(const QWidget* live) {
  if (live->isAncestorOf(QApplication::focusWidget())) return true;
  // Menus and popovers are windows, yet stay in the QObject tree.
  for (const QWidget* child : live->findChildren<QWidget*>())
    if (child->isWindow() && child->isVisible()) return true;
  return false;
}

}  // namespace nork
