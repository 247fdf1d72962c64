#include "ui/kit/alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace nork {

namespace {

AlertAnswer& answerOverride() {
  static AlertAnswer answer;
  return answer;
}

}  // namespace

void setAlertAnswer(AlertAnswer answer) {
  answerOverride() = std::move(answer);
}

int askAlert(const Alert& alert) {
  if (answerOverride()) return answerOverride()(alert);
  QMessageBox box(QApplication::activeWindow());
  box.setIcon(QMessageBox::Warning);
  box.setTextFormat(Qt::PlainText);
  box.setText(alert.message);
  box.setInformativeText(alert.info);
  // Added last to first so the default button ends up on the right, where the
  // desktop puts the affirmative one; no button answers Escape.
  QList<QPushButton*> buttons(alert.buttons.size());
  for (qsizetype i = alert.buttons.size() - 1; i >= 0; --i)
    buttons[i] = box.addButton(alert.buttons[i], QMessageBox::ActionRole);
  if (!buttons.isEmpty()) box.setDefaultButton(buttons.first());
  box.exec();
  return int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
}

}  // namespace nork
