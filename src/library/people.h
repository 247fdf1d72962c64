#pragma once

// The people of a meeting, groups of people, and the speaker names inside a
// speaker-labelled transcript ("[clock] speaker: text" turn lines).

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/result.h"
#include "library/library_records.h"

namespace nork {

// The owner first, then the placement's people once each, in order.
QStringList participants(const Placement& placement);

// Group names in the Ukrainian alphabetical order of the interface.
QStringList sortedGroupNames(const QMap<QString, QStringList>& groups);

// A group is on a meeting when it has members and all of them are there.
bool groupOn(const QStringList& members, const QStringList& people);

// A person's name as typed, made fit for the files it goes into (the
// library's people, a duty line "- **name:** …", a turn "[clock] name: …"):
// control characters out, every run of blanks and line breaks one space, the
// ends trimmed. Refused, with the reason, when nothing is left or when it
// holds "**" or a "]" later followed by ":", which would break those lines.
Result<QString> personName(const QString& typed);

// A name that can stand as a turn's speaker: line breaks, ":" and "]" would
// break the turn line, so they become blanks; blanks at the ends go and the
// name is cut to the 40 characters a turn's speaker may have. None when
// nothing is left.
std::optional<QString> speakerName(const QString& name);

// Every "] <from>:" becomes "] <to>:"; a mention inside a turn's text stays.
QString renameSpeakerIn(QString text, const QString& from, const QString& to);

// Gives turn `turn` (counted over the non-blank lines) and the following turns
// of the same speaker the new name; the run ends at another speaker, at a
// heading after it began, at a line that is no turn, or at the end.
QString setSpeakerIn(const QString& text, int turn, const QString& name);

}  // namespace nork
