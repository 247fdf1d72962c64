#pragma once

// Rewriting one of a meeting's descriptions after the person has commented on
// one of its lines: the comment becomes a lasting clarification of the
// meeting, and the AI rewrites the whole description with it applied.

#include <QString>

#include "ai/descriptions.h"
#include "core/meeting_id.h"
#include "core/result.h"
#include "library/meeting_files.h"

namespace nork {

// "До «<the line's first 160 characters>»: <comment>" and a line break.
QString contextEntry(const QString& line, const QString& comment);

// Appends the entry to the meeting's clarifications (<contextDir>/<stem>.txt),
// joined to a last line that lacks its line break. Reads and writes a file.
Done appendContext(const TranscriptPath& transcript, const QString& entry);

// The rewrite of the current description; the clarifications reach the tool
// through the meeting's timed text. Reads files: off the main thread.
AiRequest refineRequest(const TranscriptPath& transcript, Kind kind);

}  // namespace nork
