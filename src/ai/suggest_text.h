#pragma once

// People and tags proposed for a meeting: what the AI tool is sent, how its
// answer is read, which proposals are still open, and the orderings of a
// meeting's tags and people by how much the library uses them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "library/library_records.h"
#include "tasks/ai_items.h"

namespace nork {

// A transcript this short (in characters) or shorter gets no proposals.
inline constexpr int kSuggestMinText = 200;
// Only the transcript's beginning is sent.
inline constexpr int kSuggestText = 30000;

QString suggestPrompt();
// The known people (the default assignee first), the library's tag names and
// the transcript's beginning.
QByteArray suggestInput(const QStringList& knownPeople, const QList<Tag>& tags, const QString& transcript);

// The answer as the record to store: names holding "?" and the owner's name
// left out, tags as given (an empty list when absent). None without an object.
std::optional<Suggest> suggestOfReply(const QString& reply);

// The stored proposals that are still open: people not already taking part
// and tags the meeting does not carry, both ignoring letter case.
Suggest openSuggestions(const std::optional<Suggest>& stored, const QStringList& participants,
                        const QList<Tag>& carried);

// The library's tags the placement carries, in library order.
QList<Tag> carriedTags(const Library& lib, const Placement& placement);
// Those tags, the most used in the library first; ties keep library order.
QList<Tag> tagsByUse(const Library& lib, const Placement& placement);
// The owner, then the other participants, the most frequent in the library
// first; ties keep their order.
QStringList peopleByUse(const Library& lib, const QStringList& participants);

}  // namespace nork
