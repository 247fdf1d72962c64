/*
 * Keeps an editor's fixed height in step with its line count, refitting after text, font and width
 * changes.
 */
#include "ui/kit/growing_edit.h"

#include <QEvent>
#include <QResizeEvent>
#include <algorithm>

namespace nork {

GrowingEdit::GrowingEdit(int fewest, int most, QWidget* parent)
    : PlainEdit(parent), fewest_(fewest), most_(most) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  connect(this, &QPlainTextEdit::textChanged, this, [this] { fit(); });
  fit();
}

void GrowingEdit::changeEvent(QEvent* event) {
  PlainEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) fit();
}

void GrowingEdit::resizeEvent(QResizeEvent* event) {
  PlainEdit::resizeEvent(event);
  // fit() changes the height and so causes another resize; reacting to width alone ends that
  // cycle.
  if (event->size().width() != event->oldSize().width()) fit();
}

void GrowingEdit::fit() {
  // The plain layout measures its document in lines.
  const int lines = std::clamp(int(document()->size().height()), fewest_, most_);
  setFixedHeight(
      int(lines * fontMetrics().lineSpacing() + 2 * document()->documentMargin() + 2 * frameWidth() + 2));
}

}  // namespace nork
