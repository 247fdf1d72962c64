#pragma once

// What the sections job sends the AI tool and how its reply becomes the
// meeting's sections file.

#include <QList>
#include <QString>
#include <QStringList>

#include "ai/descriptions.h"
#include "core/meeting_id.h"
#include "library/sections.h"

namespace nork {

// The error key of the sections job: "<path>|section".
QString sectionKey(const TranscriptPath& transcript);

// The meeting has section marks and its sections file is missing or older
// than its problems description.
bool needsSections(const TranscriptPath& transcript);

struct SectionsRequest {
  int sections = 0;  // none: there is nothing to describe
  QStringList problems;
  QStringList formedIds;  // the formed items' ids, in the order the prompt numbers them
  AiRequest request;
};

// Reads the meeting's files: off the main thread.
SectionsRequest sectionsRequest(const TranscriptPath& transcript);

// One SectionInfo per reply entry whose "i" names a section, in reply order;
// problem and task numbers become titles and item ids, numbers out of range
// are dropped, and names are shortened to the title limit.
QList<SectionInfo> sectionInfos(const QList<SectionRaw>& reply, int sections, const QStringList& problems,
                                const QStringList& formedIds);

}  // namespace nork
