/*
 * Asks for files through an installed chooser when there is one, otherwise through a modal Qt
 * dialog. Both functions work on one process-wide slot, which starts empty.
 */
#include "ui/kit/choose_files.h"

#include <QApplication>
#include <QFileDialog>
#include <utility>

namespace nork {

namespace {
FileChooser& installedChooser() {
  static FileChooser chooser;
  return chooser;
}
}  // namespace

QStringList chooseFiles(const QString& prompt) {
  // An empty std::function tests false, and that is what falls through to the dialog.
  if (const FileChooser& chooser = installedChooser()) return chooser(prompt);
  QFileDialog dialog(QApplication::activeWindow());
  dialog.setObjectName(QStringLiteral("chooseFiles"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, prompt);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedFiles();
}

FileChooser setFileChooser(FileChooser chooser) {
  return std::exchange(installedChooser(), std::move(chooser));
}

}  // namespace nork
