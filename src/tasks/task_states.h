#pragma once

// Look-ups in the table of task states (taskStates in app/constants.h).

#include <QColor>
#include <QString>

namespace nork {

// The state's title; an unknown id is shown as it is.
QString stateTitle(const QString& id);

// The state's colour; an unknown id gets the colour of "new".
QColor stateColor(const QString& id);

}  // namespace nork
