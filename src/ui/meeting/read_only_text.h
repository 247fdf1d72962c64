#pragma once

// Long plain text, selectable but not editable, on no background of its own.
// Setting the text it already shows changes nothing, so the reader's scroll
// position and selection survive every refresh of the page.

#include "ui/kit/plain_edit.h"

namespace nork {

class ReadOnlyText : public PlainEdit {
 public:
  explicit ReadOnlyText(const QString& text = {}, QWidget* parent = nullptr);
  // A different text replaces the shown one and scrolls to its beginning.
  void setText(const QString& text);
  const QString& text() const { return text_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void toStart();

  QString text_;
  bool set_ = false;
  // A text given while hidden is laid out only when shown: it goes to its
  // start once more then.
  bool startWhenShown_ = false;
};

}  // namespace nork
