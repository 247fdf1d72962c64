/*
 * Makes the small "+" button that the calendar grids share.
 */
#include "ui/calendar/calendar_parts.h"

#include "ui/kit/colors.h"
#include "ui/kit/look.h"
#include "ui/kit/text_button.h"

namespace nork {

QAbstractButton* calendarPlus(const QString& tip, QWidget* parent) {
  auto* plus = new TextButton(QString(), kitFont(10, QFont::Bold), navy, parent);
  plus->setSymbol(QStringLiteral("plus"), 10, 0);
  plus->setAlignment(Qt::AlignCenter);
  plus->setFixedSize(16, 16);
  plus->setToolTip(tip);
  // The button has no text, so a screen reader needs a name even when the tip is empty.
  plus->setAccessibleName(tip.isEmpty() ? QStringLiteral("Створити подію чи задачу на цей день") : tip);
  plus->setCursor(Qt::PointingHandCursor);
  return plus;
}

}  // namespace nork
