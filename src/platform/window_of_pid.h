#pragma once

// The top-level windows of another process, read from the window manager's
// client list: what a window of it is titled and what icon it shows.

#include <QIcon>
#include <QString>
#include <QtGlobal>

namespace nork {

// The longest title among the process's managed windows (the first of equally
// long ones); empty without a display or a titled window.
QString windowTitleOfPid(qint64 pid);

// The icon the process's first window carries; null when none does.
QIcon windowIconOfPid(qint64 pid);

}  // namespace nork
