#include "ui/kit/stamp.h"

namespace nork {

QPixmap stampPixmap(QWidget* w, double dpr, QWidget::RenderFlags flags) {
  QPixmap pixmap(w->size() * dpr);
  pixmap.setDevicePixelRatio(dpr);
  pixmap.fill(Qt::transparent);
  w->render(&pixmap, QPoint(), QRegion(), flags);
  return pixmap;
}

}  // namespace nork
