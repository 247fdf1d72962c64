#include "model/reload_jobs.h"

#include <QFile>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "library/marks.h"
#include "library/sections.h"
#include "library/transcript_turns.h"
#include "tasks/item_queries.h"
#include "tasks/items_store.h"

namespace nork {

namespace {

// File times are coarser than a nanosecond (a few milliseconds on ext4): a file
// changed within this margin of a look at it may change again under the same
// stamp, so nothing is kept on such a stamp.
constexpr qint64 kRacyNs = 2'000'000'000;

}  // namespace

void ReloadChecks::beginPass(const FolderListing& folder, qint64 nowNs) {
  ++pass_;
  nowNs_ = nowNs;
  shaped_ = folder.shaped;
  const Globals& g = globals();
  relist(marks_, g.marksDir);
  relist(sections_, g.sectionsDir);
  relist(suggestions_, g.suggestDir);
  marksDir_ = OpenFolder(g.marksDir);
  tasksDir_ = OpenFolder(g.tasksDir);
  forget(marksWatch_.poll(g.marksDir));
  forget(tasksWatch_.poll(g.tasksDir));
}

// Both folders name their files <stem>.json.
void ReloadChecks::forget(const FolderWatch::Changes& changes) {
  if (changes.all) {
    for (MarkAnswers& a : markAnswers_) a.watched = false;
    return;
  }
  for (const QByteArray& raw : changes.names) {
    if (!raw.endsWith(".json")) continue;
    const auto it = markAnswers_.find(QFile::decodeName(raw.chopped(5)) + ".txt");
    // A reported write is read again even when it left the stamp as it was.
    if (it != markAnswers_.end()) it->watched = it->kept = false;
  }
}

// Adding, removing or renaming an entry (every atomic save renames) changes
// the folder's own time, so an unchanged, settled folder lists the same names.
void ReloadChecks::relist(Listed& listed, const QString& dir) const {
  const FileStamp stamp = stampOf(dir);
  if (listed.trusted && stamp.exists && stamp == listed.stamp) return;
  listed.stamp = stamp;
  listed.names = namesIn(dir, ".json");
  listed.trusted = settled(stamp);
}

bool ReloadChecks::settled(const FileStamp& stamp) const {
  return stamp.exists && stamp.modifiedNs < nowNs_ - kRacyNs;
}

const ReloadChecks::MarkAnswers& ReloadChecks::marksOf(const TranscriptEntry& transcript) {
  MarkAnswers& a = markAnswers_[transcript.name];
  if (a.pass == pass_) return a;
  a.pass = pass_;
  const QString json = transcript.stem + ".json";
  if (!marks_.names.contains(json)) {
    a.kept = false;
    a.needsMarks = a.sections = false;
    return a;
  }
  // Both files are named <stem>.json, each in its own folder.
  if (a.kept && a.watched) return a;
  // A watch is taken as told of every change only for a plain file with one
  // name: a write through another name or a link's target goes unreported.
  const bool watched =
      marksWatch_.live() && tasksWatch_.live() && marksDir_.soleFile(json) && tasksDir_.soleFile(json, true);
  const FileStamp marks = marksDir_.stampOf(json);
  const FileStamp items = tasksDir_.stampOf(json);
  if (!(a.kept && marks == a.marks && items == a.items)) {
    a.marks = marks;
    a.items = items;
    a.needsMarks = nork::needsMarks(transcript.path);
    a.sections = !sectionMarks(transcript.path).isEmpty();
    a.kept = settled(marks) && (!items.exists || settled(items));
  }
  a.watched = watched;
  return a;
}

bool ReloadChecks::needsMarks(const TranscriptEntry& transcript) {
  return marksOf(transcript).needsMarks;
}

bool ReloadChecks::hasSectionMarks(const TranscriptEntry& transcript) {
  return marksOf(transcript).sections;
}

bool ReloadChecks::hasSpeakers(const TranscriptEntry& transcript) {
  const auto it = speakers_.constFind(transcript.name);
  if (it != speakers_.constEnd() && it->stamp == transcript.stamp) return it->value;
  const bool value = nork::hasSpeakers(transcript.path);
  if (settled(transcript.stamp))
    speakers_.insert(transcript.name, {transcript.stamp, value});
  else
    speakers_.remove(transcript.name);
  return value;
}

bool ReloadChecks::sectionsExist(const TranscriptEntry& transcript) const {
  return sections_.names.contains(transcript.stem + ".json");
}

bool ReloadChecks::suggestionsExist(const TranscriptEntry& transcript) const {
  return suggestions_.names.contains(transcript.stem + ".json");
}

bool ReloadChecks::shapedExists(const TranscriptEntry& transcript) const {
  return shaped_.contains(transcript.stem);
}

}  // namespace nork
