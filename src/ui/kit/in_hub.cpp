/*
 * Measures and paints one fixed chip in two ways, through a free function for delegates and
 * through a small widget; both take their text and look from the same two functions, so their
 * sizes agree.
 */
#include "ui/kit/in_hub.h"

#include <QPainter>

#include "ui/kit/colors.h"
#include "ui/kit/look.h"

namespace nork {

ChipLook inHubLook() {
  // The colour of the "done" state.
  return {kitFont(10, QFont::Bold), Qt::white, green, QMargins(6, 2, 6, 2)};
}

QString inHubText() {
  return QStringLiteral("✓ Передано в веб");
}

QRectF paintInHub(QPainter& p, const QPointF& topLeft) {
  const QRectF rect(topLeft, QSizeF(chipSize(inHubText(), inHubLook())));
  paintChip(p, rect, inHubText(), inHubLook());
  return rect;
}

InHub::InHub(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The text is only painted, so assistive tools learn it from this name.
  setAccessibleName(inHubText());
}

QSize InHub::sizeHint() const {
  return chipSize(inHubText(), inHubLook());
}

void InHub::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintInHub(p, QPointF(0, 0));
}

}  // namespace nork
