#include "ui/kit/plain_edit.h"

#include <QMimeData>
#include <QTextDocumentFragment>

namespace nork {

PlainEdit::PlainEdit(QWidget* parent) : QPlainTextEdit(parent) {}

QString pastedText(const QMimeData* source) {
  if (!source) return {};
  // Each question goes to the owner again: a copy is taken once, and the
  // answers of an owner that has gone since are simply empty.
  const QString text = source->text();
  if (!text.isEmpty()) return text;
  const QString html = source->html();
  return html.isEmpty() ? QString() : QTextDocumentFragment::fromHtml(html).toPlainText();
}

bool PlainEdit::canInsertFromMimeData(const QMimeData* source) const {
  return source && !isReadOnly() && (source->hasText() || source->hasHtml());
}

void PlainEdit::insertFromMimeData(const QMimeData* source) {
  // Never handed on to Qt's own insertion (see the header).
  if (isReadOnly()) return;
  const QString text = pastedText(source);
  if (text.isEmpty()) return;
  insertPlainText(text);
  ensureCursorVisible();
}

}  // namespace nork
