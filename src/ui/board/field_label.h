#pragma once

// The small coloured text that shows a task's field and opens its editor
// when pressed: one line, at its natural size, no chrome.

#include "ui/kit/text_button.h"

namespace nork {

class FieldLabel : public TextButton {
 public:
  explicit FieldLabel(QWidget* parent = nullptr);

  // Changes the text and colour in place; the size follows the text.
  void display(const QString& text, const QColor& color);
};

}  // namespace nork
