#pragma once

// The modal alert: a message, an informative text and buttons, answered with the
// button the user chose. Logic asks through here so tests can answer instead.

#include <QString>
#include <QStringList>
#include <functional>

namespace nork {

struct Alert {
  QString message;
  QString info;
  QStringList buttons;  // the first is the default
};

// Shows the alert over the active window and waits for the answer: the index of
// the chosen button, or -1 when the alert was closed without one.
int askAlert(const Alert& alert);

// Replaces the dialog (tests answer here); an empty function brings it back.
using AlertAnswer = std::function<int(const Alert&)>;
void setAlertAnswer(AlertAnswer answer);

}  // namespace nork
