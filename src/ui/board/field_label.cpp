/*
 * Makes a text button that starts blank and gets its text, accessible name and colour together
 * from display().
 */
#include "ui/board/field_label.h"

#include "ui/kit/look.h"

namespace nork {

FieldLabel::FieldLabel(QWidget* parent)
    : TextButton(QString(), kitFont(12, QFont::DemiBold), QColor(), parent) {}

void FieldLabel::display(const QString& text, const QColor& color) {
  setText(text);
  setAccessibleName(text);
  setColor(color);
}

}  // namespace nork
