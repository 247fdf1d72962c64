#pragma once

// The meeting chat and the refinement of a description from a comment on
// one of its lines. Main thread only; files are read on the AI pool and the
// tool runs as a process of its own.

#include <QList>
#include <QString>

#include "ai/chat_line.h"
#include "core/meeting_id.h"
#include "library/meeting_files.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

// The meeting's chat: the copy in `chats` once a line was saved, else the file.
QList<ChatLine> chat(const Model& m, const TranscriptPath& transcript);

// Puts the lines into `chats` and writes the chat file; a failed write keeps
// the lines in memory only.
void saveChat(Model& m, const TranscriptPath& transcript, const QList<ChatLine>& lines);

// Stores the question, asks the tool, and stores its answer (or why there is
// none) in the same meeting's chat, whichever meeting is on screen by then.
// One open question per meeting, held in `asking`.
QCoro::Task<void> ask(Model& m, TranscriptPath transcript, QString question);

// Keeps the comment on `line` as a clarification of the meeting and has the
// tool rewrite the description with it; shares the description's busy key.
QCoro::Task<void> refine(Model& m, TranscriptPath transcript, Kind kind, QString line, QString comment);

}  // namespace nork
