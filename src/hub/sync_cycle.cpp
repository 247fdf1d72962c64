/*
 * Answers the questions of a sync round without changing anything itself: whether local files
 * changed, whether a meeting needs a pull, and whether its link still holds. The functions compare
 * the stored links with the hub's listing and return their verdict. `gone` takes a meeting's
 * absence at its word, so `listingPlausible` is there to judge the listing as a whole.
 */
#include "hub/sync_cycle.h"

#include <QFileInfo>
#include <QSet>
#include <algorithm>

#include "core/globals.h"
#include "hub/meeting_sync.h"
#include "library/meeting_files.h"

namespace nork {

// An unsafe stem gives an empty list, which `modifiedAfter` reads as no change.
QStringList changeFiles(const TranscriptPath& transcript, bool withItems) {
  const MeetingStem stem = stemOf(transcript);
  if (!isSafeName(stem)) return {};
  QStringList files{transcript, globals().manualDir + QLatin1Char('/') + stem + QStringLiteral(".txt")};
  for (const Kind kind : Kind::allCases()) files << descFile(transcript, kind);
  if (withItems) files << globals().tasksDir + QLatin1Char('/') + stem + QStringLiteral(".json");
  return files;
}

bool modifiedAfter(const QStringList& files, const QDateTime& at) {
  for (const QString& file : files) {
    if (file.isEmpty()) continue;
    const QFileInfo info(file);
    // A missing file is skipped, so deleting one does not count as a change.
    if (!info.exists()) continue;
    const QDateTime modified = info.lastModified();
    if (!modified.isValid()) continue;
    if (at.msecsTo(modified) > changeToleranceSecs * 1000) return true;
  }
  return false;
}

bool gone(const TranscriptName& name, qint64 id, const QList<Meeting>& meetings) {
  for (const Meeting& meeting : meetings) {
    if (meeting.id != id) continue;
    // A key that names no file names no other transcript either.
    return meeting.key && !meeting.key->isEmpty() && keyIsFileName(*meeting.key) &&
           *meeting.key + QStringLiteral(".txt") != name;
  }
  return true;
}

bool needsPull(const Meeting& meeting, const std::optional<SyncInfo>& link) {
  if (!link) return true;
  // The stamps are compared as optionals, so absent differs from empty; for the audio below, the
  // two are equal.
  if (link->updated != meeting.updated) return true;
  return link->audio.value_or(QString()) != meeting.audio.value_or(QString());
}

std::optional<Meeting> madeFrom(const MeetingStem& stem, const QList<Meeting>& meetings) {
  // Without this, an empty stem would match a meeting whose key is empty.
  if (stem.isEmpty()) return std::nullopt;
  for (const Meeting& meeting : meetings)
    if (meeting.key && *meeting.key == stem) return meeting;
  return std::nullopt;
}

bool listingPlausible(const SyncMap& synced, const QList<Meeting>& meetings) {
  QSet<qint64> listed;
  for (const Meeting& meeting : meetings) listed.insert(meeting.id);
  qsizetype missing = 0;
  for (const SyncInfo& link : synced)
    if (!listed.contains(link.id)) ++missing;
  // One missing link always passes. Beyond that, at most half may be missing: 5 of 10 passes,
  // while 6 of 10 and 2 of 2 do not.
  return missing <= 1 || missing * 2 <= synced.size();
}

bool keyUsable(const Meeting& meeting) {
  // No key is fine, since `fileForMeeting` can then use a link or build a name.
  return !meeting.key || meeting.key->isEmpty() || keyIsFileName(*meeting.key);
}

std::optional<SyncMap> refreshedLinks(const SyncMap& synced, const QList<Meeting>& meetings) {
  // None, unlike an empty map, tells the caller that the listing gave nothing to go by.
  if (meetings.isEmpty()) return std::nullopt;
  SyncMap fresh;
  for (auto it = synced.begin(); it != synced.end(); ++it) {
    const auto listed =
        std::find_if(meetings.begin(), meetings.end(), [&](const Meeting& m) { return m.id == it->id; });
    if (listed == meetings.end()) continue;
    // The copy keeps the old `updated` and `audio`, so `needsPull` still sees what changed on the
    // hub.
    SyncInfo link = it.value();
    link.kind = listed->kind;
    link.title = listed->name();
    link.day = listed->day;
    fresh.insert(it.key(), link);
  }
  return fresh;
}

}  // namespace nork
