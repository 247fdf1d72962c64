/*
 * Asks for one line of text and returns it trimmed, or nothing. askName takes the answer from an
 * installed prompt if there is one, otherwise from the real dialog, and cleans both the same way,
 * so a prompt may return raw text. The installed prompt is one process-wide value with no lock
 * around it.
 */
#include "ui/kit/ask_name.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace nork {

namespace {
// Created on first use, so it is ready however early a caller arrives; an empty function means the
// real dialog.
NamePrompt& installedPrompt() {
  static NamePrompt prompt;
  return prompt;
}
}  // namespace

std::optional<QString> askName(const QString& message, const QString& value) {
  const NamePrompt& prompt = installedPrompt();
  const std::optional<QString> answer = prompt ? prompt(message, value) : runNameDialog(message, value);
  if (!answer) return std::nullopt;
  const QString name = answer->trimmed();
  // A field of only spaces trims to empty and comes back exactly like a cancel, so callers cannot
  // tell the two apart.
  if (name.isEmpty()) return std::nullopt;
  return name;
}

NamePrompt setNamePrompt(NamePrompt prompt) {
  // The old prompt is moved out as the new one goes in, so a caller can restore it later.
  return std::exchange(installedPrompt(), std::move(prompt));
}

std::optional<QString> runNameDialog(const QString& message, const QString& value) {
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
  // Ties the dialog to the layout's size hint, so the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  field->setFocus();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return field->text();
}

}  // namespace nork
