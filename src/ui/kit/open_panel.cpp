/*
 * Routes a request for files to whichever panel is installed, falling back to a modal Qt dialog
 * while the installed function is empty.
 */
#include "ui/kit/open_panel.h"

#include <QApplication>
#include <QFileDialog>
#include <utility>

namespace nork {

namespace {
// Built on first use, so even a caller during static initialisation finds a constructed, empty
// function.
OpenPanel& installedPanel() {
  static OpenPanel panel;
  return panel;
}
}  // namespace

QList<QUrl> openFiles(const QString& message, const QString& prompt) {
  const OpenPanel& panel = installedPanel();
  return panel ? panel(message, prompt) : runOpenPanel(message, prompt);
}

OpenPanel setOpenPanel(OpenPanel panel) {
  return std::exchange(installedPanel(), std::move(panel));
}

QList<QUrl> runOpenPanel(const QString& message, const QString& prompt) {
  QFileDialog dialog(QApplication::activeWindow(), message);
  dialog.setObjectName(QStringLiteral("openPanel"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setLabelText(QFileDialog::Accept, prompt);
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.selectedUrls();
}

}  // namespace nork
