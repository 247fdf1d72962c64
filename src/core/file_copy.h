#pragma once

// Copying a file by path without ever waiting on a FIFO or copying a device.

#include <QString>

#include "core/result.h"

namespace nork {

enum class CopyOver { never, replace };

// Copies the regular file `from` (after links) to `to`. The source is opened
// without waiting on a FIFO and refused, with a Ukrainian text that names it,
// when it is a FIFO, a device, a socket or a folder. The bytes go in chunks
// to a hidden new file beside `to`, which then takes the name in one step: a
// failed copy leaves nothing, and what is at `to` is kept (and the copy fails)
// unless `over` is replace, when a file or a link there gives way. The copy
// gets the source's permissions. Blocks for as long as the bytes take: never
// on the main thread.
Done copyRegular(const QString& from, const QString& to, CopyOver over = CopyOver::never);

}  // namespace nork
