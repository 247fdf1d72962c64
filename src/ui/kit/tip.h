#pragma once

// The tip of a control that shows no words of its own (a symbol, a painted
// mark): the same words are its accessible name, so a screen reader says
// what the pointer's tip says.

class QString;
class QWidget;

namespace nork {

void setTip(QWidget* w, const QString& tip);

}  // namespace nork
