#pragma once

// What the AI jobs read of a meeting beyond its own files: the timed text they
// send and the titles of its problems. The tasks subsystem owns the full forms
// (the linked meetings' context among them); these are the jobs' own reading
// until they are shared.

#include <QString>
#include <QStringList>

#include "core/meeting_id.h"

namespace nork {

// <contextDir>/<stem>.txt, or "".
QString contextOf(const TranscriptPath& transcript);

// The shaped transcript, else the raw timed one; then the person's
// clarifications under their heading.
QString timedText(const TranscriptPath& transcript);

// The bold titles of the problems description, in text order, each once,
// without those dismissed in <dismissDir>/<stem>.json.
QStringList problemsOf(const TranscriptPath& transcript);

}  // namespace nork
