/*
 * Shows questions and alerts as modal warning boxes. Each call builds its own box and blocks in
 * exec() until it is closed.
 */
#include "ui/kit/confirm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace nork {

namespace {

class MessageBoxes final : public Dialogs {
 public:
  bool confirm(const Question& question) override {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    // Markup characters in a message show literally instead of being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setText(question.message);
    box.setInformativeText(question.detail);
    QPushButton* accept = box.addButton(question.accept, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(question.cancel, QMessageBox::RejectRole);
    // Enter accepts and Escape cancels.
    box.setDefaultButton(accept);
    box.setEscapeButton(cancel);
    box.exec();
    // The clicked button is compared because exec() returns an opaque value when buttons are
    // custom.
    return box.clickedButton() == accept;
  }

  void alert(const QString& message) override {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(message);
    box.exec();
  }
};

}  // namespace

Dialogs& messageBoxes() {
  static MessageBoxes boxes;
  return boxes;
}

}  // namespace nork
