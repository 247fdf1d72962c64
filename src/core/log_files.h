#pragma once

// The program's own logs: a line appended, never through a link, never
// waiting on a FIFO, only ever to a regular file.

#include <QString>

#include "core/result.h"

namespace nork {

// Appends `line` (as given, with its own line break) to the log at `path`,
// made with mode 0600 when missing. A log past `limit` bytes (when above 0)
// starts over. A link, a FIFO or anything but a regular file is refused.
Done appendLogLine(const QString& path, const QString& line, qint64 limit = 0);

}  // namespace nork
