/*
 * Shows a read-only text and leaves the view alone when the same text is set again; a text set
 * while hidden is scrolled to its start again at the next show.
 */
#include "ui/meeting/read_only_text.h"

#include <QScrollBar>

#include "ui/kit/colors.h"
#include "ui/kit/look.h"

namespace nork {

ReadOnlyText::ReadOnlyText(const QString& text, QWidget* parent) : PlainEdit(parent) {
  setReadOnly(true);
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFrameShape(QFrame::NoFrame);
  setFont(kitFont(14));
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setBackgroundVisible(false);
  viewport()->setAutoFillBackground(false);
  setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; color: %1; }").arg(ink.name()));
  setText(text);
}

void ReadOnlyText::setText(const QString& text) {
  // text_ begins empty, so `set_` is what lets a first empty text through.
  if (set_ && text == text_) return;
  set_ = true;
  text_ = text;
  setPlainText(text);
  toStart();
  startWhenShown_ = !isVisible();
}

void ReadOnlyText::toStart() {
  moveCursor(QTextCursor::Start);
  verticalScrollBar()->setValue(0);
}

void ReadOnlyText::showEvent(QShowEvent* event) {
  PlainEdit::showEvent(event);
  if (!startWhenShown_) return;
  // Cleared so that later shows keep the reader's place.
  startWhenShown_ = false;
  toStart();
}

}  // namespace nork
