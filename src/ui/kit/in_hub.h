#pragma once

// The green "handed to the hub" badge beside a task that has a hub row. Each
// caller decides when it shows (never in kalyn); it reads nothing itself.

#include "ui/kit/chips.h"

namespace nork {

ChipLook inHubLook();
QString inHubText();

// Draws the badge at `topLeft` (for delegates) and returns its rectangle.
QRectF paintInHub(QPainter& p, const QPointF& topLeft);

class InHub : public QWidget {
 public:
  explicit InHub(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace nork
