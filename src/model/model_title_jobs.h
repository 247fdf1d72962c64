#pragma once

// The AI jobs that title meetings: the first title of an untitled meeting,
// the final one of a meeting titled while it was recorded, and the shortening
// of titles over the limit. Main thread only; none reports a failure.

#include <QString>

#include "core/meeting_id.h"
#include "core/settings.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

// Shown for a recording too short to name.
inline const QString kShortRecord = QStringLiteral("Короткий запис");

// Titles the meeting from its whole transcript. `final` replaces a title set
// while recording: the meeting leaves "titlesAuto" as the job starts. A title
// that changes while the tool runs is left as it is then.
QCoro::Task<void> makeTitle(Model& m, TranscriptPath transcript, bool final);

// Asks the tool for a shorter form of one title over the limit that was never
// sent before; one at a time (Model::shortening).
QCoro::Task<void> shortenTitle(Model& m);

// Puts the meeting into "titlesAuto" (its title is the one proposed while
// recording) or takes it out.
void markAutoTitle(const TranscriptPath& transcript, bool autoTitle);
TextSet autoTitles();

}  // namespace nork
