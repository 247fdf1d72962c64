#pragma once

// Changes to a meeting's timed notes and section names from the meeting page.
// While the meeting is being recorded the recorder owns those files and saves
// them whole from what it holds, so the change goes through the recorder;
// otherwise to the files. Either way Model.tick counts it.

#include <QString>
#include <optional>

#include "core/meeting_id.h"
#include "library/timed_notes.h"

namespace nork {

class Model;
class Recorder;

// The recorder while it records this meeting, else null.
Recorder* recordingOf(Model& m, const TranscriptPath& txt);

void addNote(Model& m, const TranscriptPath& txt, std::optional<double> t, const QString& text);
// None or an empty text removes the note.
void editNote(Model& m, const TranscriptPath& txt, const NoteLine& note, const std::optional<QString>& text);
void renameSec(Model& m, const TranscriptPath& txt, int id, const QString& name);

}  // namespace nork
