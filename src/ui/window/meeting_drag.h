#pragma once

// What a meeting row carries when it is dragged: the transcript file names of
// the dragged meetings, as plain text for any target and, in order, under the
// application's own format for the folder rows.

#include <QList>
#include <QString>

#include "core/meeting_id.h"

class QMimeData;

namespace nork {

inline constexpr const char* meetingNamesMime = "application/x-nork-meeting-names";

// A new payload for the meetings, in order; the caller hands it to QDrag.
QMimeData* meetingDragData(const QList<TranscriptName>& names);

// The names a drop carries, in order: the own format when present, else one
// name per line of the plain text. Blank lines are skipped; nothing is checked
// against the library here.
QList<TranscriptName> droppedMeetings(const QMimeData* data);

// Whether a drag may carry meeting names at all; a drag of files or links
// does not, so it reaches the window's import.
bool mayCarryMeetings(const QMimeData* data);

}  // namespace nork
