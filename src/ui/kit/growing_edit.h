#pragma once

// A plain text field whose height follows its text: at least `fewest` lines
// high, growing line by line (wrapped lines count) up to `most`, then
// scrolling. It never scrolls sideways. Pastes as every plain field does.

#include "ui/kit/plain_edit.h"

namespace nork {

class GrowingEdit : public PlainEdit {
 public:
  GrowingEdit(int fewest, int most, QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;
  // Wrapped lines change with the width too, not only with the text.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fit();

  int fewest_;
  int most_;
};

}  // namespace nork
