#pragma once

// What the automatic sync decides from the hub's listing and the local files:
// which meetings changed, which to pull, which links lost their hub meeting.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/meeting_id.h"
#include "hub/hub_records.h"
#include "hub/sync_records.h"

namespace nork {

// Meeting pushes per cycle: each sends every text of a meeting.
inline constexpr int pushBudget = 3;
// A file counts as changed when modified more than this long after its link.
inline constexpr qint64 changeToleranceSecs = 5;

// The files whose modification makes a linked meeting changed, in the order
// they are looked at: the transcript, the live notes, the three descriptions
// and, with `withItems`, the items file.
QStringList changeFiles(const TranscriptPath& transcript, bool withItems);

// Whether one of the files was modified more than the tolerance after `at`;
// missing files are skipped. Reads modification dates only.
bool modifiedAfter(const QStringList& files, const QDateTime& at);

// The hub meeting linked under `id` is no longer this file's: it is not
// listed, or the listing says it was made from another transcript.
bool gone(const TranscriptName& name, qint64 id, const QList<Meeting>& meetings);

// The hub's copy of a listed meeting differs from what its link last took.
// A link and a meeting both without an audio name agree: such meetings would
// otherwise be fetched again at every cycle.
bool needsPull(const Meeting& meeting, const std::optional<SyncInfo>& link);

// The hub meeting the listing says was made from this transcript: a first
// push whose answer was lost, or links lost from sync.json, leave it unlinked.
std::optional<Meeting> madeFrom(const MeetingStem& stem, const QList<Meeting>& meetings);

// A listing that lacks more than half of the linked meetings, and more than
// one, is taken for one cut short: a glitch of the hub, not deletions.
bool listingPlausible(const SyncMap& synced, const QList<Meeting>& meetings);

// A key that names a local transcript as it is: one plain file name, nothing
// to blank out or cut. A hub meeting with another key is left out of the
// sync: pulled under some other name, it would be found gone at once.
bool keyUsable(const Meeting& meeting);

// The links with title, kind and day taken from the listing, and those whose
// hub meeting is not listed dropped. An empty listing says nothing about the
// hub: none.
std::optional<SyncMap> refreshedLinks(const SyncMap& synced, const QList<Meeting>& meetings);

}  // namespace nork
