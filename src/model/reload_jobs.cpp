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

void ReloadChecks::beginPass(qint64 nowNs) {
  ++pass_;
  nowNs_ = nowNs;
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
    for (auto& [name, facts] : facts_) facts.watched = false;
    return;
  }
  for (const QByteArray& raw : changes.names) {
    if (!raw.endsWith(".json")) continue;
    const auto it = facts_.find(QFile::decodeName(raw.chopped(5)) + ".txt");
    // A reported write is read again even when it left the stamp as it was.
    if (it != facts_.end()) it->second.watched = it->second.kept = false;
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
  ++listed.version;
}

bool ReloadChecks::settled(const FileStamp& stamp) const {
  return stamp.exists && stamp.modifiedNs < nowNs_ - kRacyNs;
}

ReloadChecks::Facts& ReloadChecks::factsOf(const TranscriptEntry& transcript) {
  const auto id = size_t(transcript.id);
  if (transcript.id >= 0 && id < byId_.size() && byId_[id]) return *byId_[id];
  Facts& facts = facts_[transcript.name];
  if (facts.json.isEmpty()) facts.json = transcript.stem + ".json";
  if (transcript.id >= 0) {
    if (id >= byId_.size()) byId_.resize(id + 1, nullptr);
    byId_[id] = &facts;
  }
  return facts;
}

// The answer kept from the same listing, or looked up again in a new one.
bool ReloadChecks::inListing(const Facts& facts, const Listed& listed, InListing& kept) const {
  if (kept.version != listed.version) {
    kept.version = listed.version;
    kept.listed = listed.names.contains(facts.json);
  }
  return kept.listed;
}

const ReloadChecks::Facts& ReloadChecks::marksOf(const TranscriptEntry& transcript) {
  Facts& a = factsOf(transcript);
  if (a.pass == pass_) return a;
  a.pass = pass_;
  if (!inListing(a, marks_, a.inMarks)) {
    a.kept = false;
    a.needsMarks = a.sections = false;
    return a;
  }
  // Both files are named <stem>.json, each in its own folder.
  if (a.kept && a.watched) return a;
  // A watch is taken as told of every change only for a plain file with one
  // name: a write through another name or a link's target goes unreported.
  const QString& json = a.json;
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
  Facts& facts = factsOf(transcript);
  if (facts.speakersStamp == transcript.stamp) return facts.speakers;
  const bool value = nork::hasSpeakers(transcript.path);
  if (settled(transcript.stamp)) {
    facts.speakersStamp = transcript.stamp;
    facts.speakers = value;
  } else {
    facts.speakersStamp.reset();
  }
  return value;
}

bool ReloadChecks::titled(const TranscriptEntry& transcript, const QMap<QString, QString>& titles) {
  // Holding the map makes any change to the model's own a copy of its own.
  if (!titles.isSharedWith(titles_) || titlesVersion_ == 0) {
    titles_ = titles;
    ++titlesVersion_;
  }
  Facts& facts = factsOf(transcript);
  if (facts.inTitles.version != titlesVersion_) {
    facts.inTitles.version = titlesVersion_;
    facts.inTitles.listed = titles.contains(transcript.name);
  }
  return facts.inTitles.listed;
}

bool ReloadChecks::sectionsExist(const TranscriptEntry& transcript) {
  Facts& facts = factsOf(transcript);
  return inListing(facts, sections_, facts.inSections);
}

bool ReloadChecks::suggestionsExist(const TranscriptEntry& transcript) {
  Facts& facts = factsOf(transcript);
  return inListing(facts, suggestions_, facts.inSuggestions);
}

}  // namespace nork
