#pragma once

// The program's multi-line plain text field. Whatever is pasted or dropped
// into it (Ctrl+V, Shift+Insert, the context menu, the middle button, a drop)
// arrives as a copy of its plain text: Qt 6.4's own insertion reads the first
// of the offered formats without asking whether there is one, and a clipboard
// whose owner has gone (or that never had one) offers none, so a paste there
// ends the program. Rich content offered without plain text comes in as its
// plain text.

#include <QPlainTextEdit>

class QMimeData;

namespace nork {

class PlainEdit : public QPlainTextEdit {
 public:
  explicit PlainEdit(QWidget* parent = nullptr);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
};

// The plain text a paste or a drop of `source` brings; empty when it brings none.
QString pastedText(const QMimeData* source);

}  // namespace nork
