/*
 * Paints a small fixed-size tile by hand and passes each click straight to the model's file
 * chooser; it keeps no state of its own.
 */
#include "ui/window/upload_button.h"

#include <QPainter>

#include "model/model.h"
#include "ui/kit/colors.h"
#include "ui/kit/hover.h"
#include "ui/kit/look.h"
#include "ui/kit/shapes.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/tip.h"

namespace nork {

UploadButton::UploadButton(Model& m, QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(40, 39);
  setCursor(Qt::PointingHandCursor);
  setTip(this, QStringLiteral(
                   "Завантажити файл: аудіо, відео, TXT, PDF або Word. Можна просто перетягнути у вікно"));
  lift(this, 1, 6);
  hoverGlow(this);
  // The model is held by reference, so it must outlive the button's last click.
  connect(this, &QAbstractButton::clicked, this, [&m] { m.chooseFiles(); });
}

void UploadButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box(rect());
  p.fillPath(continuousRect(box, 6), faded(Qt::white, 0.7));
  innerStroke(p, box, 6, faded(navy, 0.08), 1);
  const QPixmap icon = symbolPixmap(QStringLiteral("arrow.up.doc"), 18, navy, devicePixelRatioF());
  // Centred in the 40 by 39 tile: (40 - 18) / 2 = 11 and (39 - 18) / 2 = 10.5.
  p.drawPixmap(QRectF(11, 10.5, 18, 18), icon, QRectF(icon.rect()));
}

}  // namespace nork
