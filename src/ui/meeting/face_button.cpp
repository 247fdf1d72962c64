/*
 * Draws a button from a Face value and sizes it from the same value. sizeHint() and paintEvent()
 * add up text, symbol and gap in the same way, so a change to one needs the other; setFace() swaps
 * the value and asks for a new layout and paint.
 */
#include "ui/meeting/face_button.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/constants.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"

namespace nork {

namespace {
constexpr int symbolGap = 6;
}

FaceButton::FaceButton(const Face& face, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), face_(face) {
  setText(face.text);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // An empty std::function would throw when called, so a button without an action just does
  // nothing.
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
  hoverGlow(this);
}

void FaceButton::setFace(const Face& face) {
  face_ = face;
  setText(face.text);
  updateGeometry();
  update();
}

// A square size overrides the content. Otherwise a 40.3 wide text with a 13 symbol and padding 12
// gives 24 + 40.3 + 6 + 13 = 83.3, rounded up to 84 so the text is not cut.
QSize FaceButton::sizeHint() const {
  if (face_.square > 0) return {face_.square, face_.square};
  double width = 2.0 * face_.padding;
  if (!face_.text.isEmpty()) width += QFontMetricsF(face_.font).horizontalAdvance(face_.text);
  if (!face_.symbol.isEmpty()) width += face_.symbolSize + (face_.text.isEmpty() ? 0 : symbolGap);
  return {int(std::ceil(width)), face_.height};
}

void FaceButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect());
  if (face_.glass > 0)
    paintGlass(p, r, face_.glass);
  else
    p.fillPath(continuousRect(r, corner), face_.fill);

  const double textWidth = face_.text.isEmpty() ? 0 : QFontMetricsF(face_.font).horizontalAdvance(face_.text);
  const double symbolWidth = face_.symbol.isEmpty() ? 0 : face_.symbolSize;
  const double gap = textWidth > 0 && symbolWidth > 0 ? symbolGap : 0;
  double x = (r.width() - textWidth - symbolWidth - gap) / 2;
  if (symbolWidth > 0) {
    const QPixmap icon = symbolPixmap(face_.symbol, face_.symbolSize, face_.ink, devicePixelRatioF());
    p.drawPixmap(QPointF(x, (r.height() - face_.symbolSize) / 2), icon);
    x += symbolWidth + gap;
  }
  if (textWidth > 0) {
    p.setFont(face_.font);
    p.setPen(face_.ink);
    p.drawText(QRectF(x, 0, textWidth + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, face_.text);
  }
}

}  // namespace nork
