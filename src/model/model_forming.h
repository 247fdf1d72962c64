#pragma once

// The AI jobs that write a meeting's items: items from the marks pressed while
// recording, tasks generated for the meeting's problems, and one item formed
// (or re-formed) from the person's comment. Main thread only; each reads the
// items file again after the tool has answered, so edits made meanwhile stay.

#include <QString>
#include <optional>

#include "core/kinds.h"
#include "core/meeting_id.h"
#include "tasks/meet_item.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

// Rebuilds the meeting's mark items; holds the path in `forming` meanwhile.
QCoro::Task<void> formFromMarks(Model& m, TranscriptPath transcript);

// Links the meeting's formed tasks to its problems and adds new tasks up to
// the open-task limit; writes the problems description first when it lacks
// one. Shares `forming` with formFromMarks.
QCoro::Task<void> generateTasks(Model& m, TranscriptPath transcript);

// Forms one item of `kind` from the comment, or re-forms `old`; the busy key
// lives in `formingItems`. True once the item is stored; false when the tool
// failed, nothing was asked, or a job of the same key was still running.
QCoro::Task<bool> form(Model& m, TranscriptPath transcript, QString kind, std::optional<MeetItem> old,
                       QString hint, QString source = QString(nork::source::manual),
                       std::optional<QString> problem = std::nullopt);

}  // namespace nork
