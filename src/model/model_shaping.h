#pragma once

// Speaker shaping of a meeting's transcript and the one action that brings a
// meeting's AI content up to date. Main thread only; files are read and
// written on the AI pool and the tool runs as a process of its own.

#include <QList>

#include "core/meeting_id.h"
#include "library/meeting_files.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

// The error key of shaping: "<path>|shape".
QString shapeKey(const TranscriptPath& transcript);

// Writes the speaker-shaped transcript beside the transcript, chunk by chunk,
// with the progress in `shaping`. A failure puts the path in `shapeFailed`
// and posts a notification; a failed write also lands under shapeKey().
QCoro::Task<void> shape(Model& m, TranscriptPath transcript);

// Asks first; shapes again only when confirmed. Returns at once.
void reshape(Model& m, const TranscriptPath& transcript);

// The transcript names no speakers and has no shaped file yet.
bool needsShape(const TranscriptPath& transcript);

// The speaker labels may be wrong: no speakers of its own and either no
// shaped file or unnamed speakers left in it.
bool speakersDoubtful(const TranscriptPath& transcript);

// The description kinds without a file, in the order short, long, problems.
QList<Kind> missing(const TranscriptPath& transcript);

// The meeting has an item that was not entered by hand.
bool hasGenerated(const TranscriptPath& transcript);

// Nothing is left for generateAll: no description missing, something
// generated, speakers named or shaped, and every problem has a task.
bool nothingLeft(const Model& m, const TranscriptPath& transcript);

// Starts shaping on the side when due, then the missing descriptions
// together, then the sections; each job reports on its own. Returns at once;
// the task ends when the jobs after the descriptions have ended.
QCoro::Task<void> generateAll(Model& m, TranscriptPath transcript);

}  // namespace nork
