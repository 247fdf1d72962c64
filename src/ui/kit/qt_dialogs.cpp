/*
 * Puts questions to the person through modal Qt dialogs and turns the outcome into plain values: a
 * button's index, a yes or no, a text or a list of files. The dialogs live on the stack and block
 * in exec(), so results are read from them before they go out of scope. Cancelling gives false, an
 * empty optional or an empty list, depending on the question.
 */
#include "ui/kit/qt_dialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/window_hints.h"

namespace nork {

namespace {

void describe(QMessageBox& box, const QString& message, const QString& info) {
  box.setIcon(QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  box.setText(message);
  box.setInformativeText(info);
}

}  // namespace

// Returns the position of the pressed button in alert.buttons, or -1 when the box closed without
// one of them. An empty list also gives -1, because Qt then supplies its own OK button, which is
// not in the list.
int QtDialogs::alert(const Alert& alert) {
  QMessageBox box(QApplication::activeWindow());
  describe(box, alert.message, alert.info);
  // Added last to first so the default button ends up on the right, where the
  // desktop puts the affirmative one; no button answers Escape.
  QList<QPushButton*> buttons(alert.buttons.size());
  // Each button is stored at its original index although it is added in reverse: for three buttons
  // the order is 2, 1, 0, and pressing the middle one still returns 1. The signed index lets an
  // empty list end the loop at once.
  for (qsizetype i = alert.buttons.size() - 1; i >= 0; --i)
    buttons[i] = box.addButton(alert.buttons[i], QMessageBox::ActionRole);
  if (!buttons.isEmpty()) box.setDefaultButton(buttons.first());
  box.exec();
  return int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

bool QtDialogs::confirm(const Question& question) {
  QMessageBox box(QApplication::activeWindow());
  describe(box, question.message, question.detail);
  QPushButton* accept = box.addButton(question.accept, QMessageBox::AcceptRole);
  QPushButton* cancel = box.addButton(question.cancel, QMessageBox::RejectRole);
  box.setDefaultButton(accept);
  // Escape or closing the window now counts as pressing cancel, so both make the result false.
  box.setEscapeButton(cancel);
  box.exec();
  return box.clickedButton() == accept;
}

void QtDialogs::inform(const QString& message) {
  QMessageBox box(QApplication::activeWindow());
  describe(box, message, QString());
  // No button was added, so QMessageBox provides a standard OK by itself.
  box.exec();
}

// An empty optional means cancelled. An accepted text is returned exactly as typed, so it can be
// empty or have spaces around it.
std::optional<QString> QtDialogs::name(const QString& message, const QString& value) {
  QDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("askName"));
  dialog.setWindowTitle(QApplication::applicationDisplayName());
  auto* text = new QLabel(message, &dialog);
  text->setTextFormat(Qt::PlainText);
  text->setWordWrap(true);
  QFont bold = text->font();
  bold.setBold(true);
  text->setFont(bold);
  auto* field = new QLineEdit(value, &dialog);
  field->setFixedSize(260, 24);
  auto* buttons = new QDialogButtonBox(&dialog);
  QPushButton* save = buttons->addButton(QStringLiteral("Зберегти"), QDialogButtonBox::AcceptRole);
  QPushButton* cancel = buttons->addButton(QStringLiteral("Скасувати"), QDialogButtonBox::RejectRole);
  save->setObjectName(QStringLiteral("save"));
  cancel->setObjectName(QStringLiteral("cancel"));
  save->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(text);
  layout->addWidget(field);
  layout->addWidget(buttons);
  // Ties the dialog to its layout's size hint, so it fits the wrapped message and cannot be
  // resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  field->setFocus();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return field->text();
}

QList<QUrl> QtDialogs::files(const QString& message, const QString& prompt) {
  QFileDialog dialog(QApplication::activeWindow(), message);
  dialog.setObjectName(QStringLiteral("openPanel"));
  // Not the folder the program happened to start in.
  dialog.setDirectory(QDir::homePath());
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, prompt);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedUrls();
}

std::optional<QString> QtDialogs::saveAs(const QString& name, const QString& prompt) {
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("savePanel"));
  dialog.setDirectory(QDir::homePath());
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // Lets the person enter a name that does not exist yet; the file itself is not created here,
  // only its path is returned.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setLabelText(QFileDialog::Accept, prompt);
  // Comes after setDirectory(), so a bare file name is proposed inside the home folder.
  dialog.selectFile(name);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

bool QtDialogs::open(const QUrl& url) {
  return QDesktopServices::openUrl(url);
}

void raiseMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* window = qobject_cast<QMainWindow*>(widget)) {
      // A window that was never shown may have no native handle yet; show() creates it before
      // windowHandle() is read below.
      if (window->isHidden()) window->show();
      bringToFront(window->windowHandle());
      return;
    }
  }
}

// True only when the stop button itself was pressed. Enter falls on the default button, which
// keeps recording, and Escape goes to the same button as the sole one with the reject role.
bool QtDialogs::stopRecording() {
  // The stop question often follows a hot key pressed in another program.
  raiseMainWindow();
  QMessageBox box;
  box.setIcon(QMessageBox::Question);
  box.setText(QStringLiteral("Точно зупинити запис?"));
  box.setInformativeText(QStringLiteral(
      "Після зупинки запис зведеться в один файл і піде на розшифровку. Для перерви є «Пауза»."));
  QPushButton* keep = box.addButton(QStringLiteral("Продовжити запис"), QMessageBox::RejectRole);
  QPushButton* stop = box.addButton(QStringLiteral("Зупинити"), QMessageBox::AcceptRole);
  box.setDefaultButton(keep);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  // The question itself takes the focus once shown, wherever the focus was.
  QTimer::singleShot(0, &box, [&box] { bringToFront(box.windowHandle()); });
  // The zero timer above fires inside this loop, after exec() has shown the box and given it a
  // native window to bring forward.
  box.exec();
  return box.clickedButton() == stop;
}

}  // namespace nork
