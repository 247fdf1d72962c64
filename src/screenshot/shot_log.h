#pragma once

// The screenshot tool's diagnostic log, which the hot-key dispatcher and the bar's
// actions write into too.

#include <QString>

namespace nork {

// $XDG_STATE_HOME/nork/nork-shot.log (by default ~/.local/state/nork/nork-shot.log).
QString shotLogPath();

// Appends "<UTC time, ISO 8601> <message>\n"; any failure loses the line silently.
void shotLog(const QString& message);

}  // namespace nork
