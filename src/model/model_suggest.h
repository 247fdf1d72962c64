#pragma once

// People and tags proposed for a meeting: the job that asks the AI tool for
// them, the proposals still open, accepting and dismissing them, and the
// meeting's tags and people ordered by use. Main thread only; every operation
// takes the meeting's transcript path first.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/meeting_id.h"
#include "library/library_records.h"
#include "tasks/ai_items.h"

namespace QCoro {
template <typename T>
class Task;
}

namespace nork {

class Model;

// Asks the tool and replaces the meeting's suggestion file. Writes nothing for
// a short transcript, a failed run or an answer without an object; never
// reports a failure.
QCoro::Task<void> makeSuggest(Model& m, TranscriptPath transcript);

// The proposals still open; both fields absent without a readable file.
Suggest suggestions(const Model& m, const TranscriptPath& transcript);
// Removes the person and/or the tag from the file, every exact occurrence.
void dropSuggest(Model& m, const TranscriptPath& transcript, const std::optional<QString>& person,
                 const std::optional<QString>& tag);
// Remembers the name and puts the person on the meeting.
void acceptPerson(Model& m, const TranscriptPath& transcript, const QString& name);
// Tags the meeting with the library's tag of that name (ignoring case), made
// when there is none.
void acceptTag(Model& m, const TranscriptPath& transcript, const QString& name);
// Every open person, then every open tag.
void acceptAll(Model& m, const TranscriptPath& transcript);

QList<Tag> tagsByUse(const Model& m, const TranscriptPath& transcript);
QStringList peopleByUse(const Model& m, const TranscriptPath& transcript);

}  // namespace nork
