#pragma once

// The title typed into the live panel while the meeting is recorded.

#include <QString>

#include "core/meeting_id.h"

namespace nork {

class Model;

// Stores the field's text as the meeting's title at every keystroke: fitted to
// the title limit in titles.json, whole as the full title when longer, removed
// when blank. The title counts as automatic while it equals `idea`, the
// proposal. A failed write keeps the title in memory.
void setLiveTitle(Model& m, const TranscriptPath& live, const QString& text, const QString& idea);

}  // namespace nork
