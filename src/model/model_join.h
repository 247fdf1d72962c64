#pragma once

// Bringing a meeting's task list down to the norm: the AI's proposal of tasks
// to join, the joined task it writes for the picked ones, and the join
// itself. Main thread only; the tool runs as a process of its own.

#include <QDateTime>

#include "ai/join_draft.h"
#include "core/meeting_id.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

// Groups of open tasks worth joining, into `mergeIdeas`; `ideasBusy` holds the
// meeting meanwhile. A failure lands in `importError`.
QCoro::Task<void> proposeMerge(Model& m, TranscriptPath transcript);

// The draft of one task covering the picked tasks, into `joinDraft`; `merging`
// while the tool writes it, and a start meanwhile does nothing. A refusal or a
// failure lands in `importError`.
QCoro::Task<void> proposeJoin(Model& m, TranscriptPath transcript);

// Replaces the draft's tasks by one: the hub-linked one (else the first)
// stays, rewritten from the draft, and takes over the others' links,
// comments, history and attachments. Nothing changes when fewer than two of
// them are left, nor when two of them have been handed to the hub meanwhile.
void applyJoin(Model& m, const JoinDraft& draft, const QDateTime& now = QDateTime::currentDateTime());

}  // namespace nork
