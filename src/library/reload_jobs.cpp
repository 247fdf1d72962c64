/*
 * Answers yes-or-no questions about meetings for a repeated reload pass while touching the disk as
 * little as possible. beginPass must run first: it replaces the sets of file names that the
 * existence checks consult. The costlier questions go through keptAnswer, which compares file
 * stamps with those stored beside the last answer and computes again on a difference. These
 * answers outlive the pass, the name sets do not.
 */
#include "library/reload_jobs.h"

#include <sys/stat.h>

#include "app/globals.h"
#include "library/meeting_id.h"
#include "library/sections.h"
#include "library/transcript_turns.h"
#include "tasks/item_queries.h"
#include "tasks/items_store.h"

namespace nork {

namespace {

// Answers `compute` again only when a file behind the kept answer changed.
template <typename Kept, typename Compute>
bool keptAnswer(QHash<QString, Kept>& kept, const QString& key, const FileStamp& a, const FileStamp& b,
                Compute compute) {
  auto it = kept.find(key);
  if (it != kept.end() && it->a == a && it->b == b) return it->value;
  // The caller took the stamps before this runs, so a file rewritten during the computation
  // differs from its stored stamp and is examined again next time.
  const bool value = compute();
  kept.insert(key, Kept{a, b, value});
  return value;
}

}  // namespace

// An empty path or a failed stat gives the default stamp, so an answer about a missing file is
// also kept until the file appears.
FileStamp stampOf(const QString& path) {
  struct stat st;
  if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) return {};
  return FileStamp{true, qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                   quint64(st.st_ino)};
}

void ReloadChecks::beginPass(const FolderListing& folder) {
  const Globals& g = globals();
  folderNames_ = folder.names;
  marksNames_ = namesIn(g.marksDir);
  sectionsNames_ = namesIn(g.sectionsDir);
  suggestNames_ = namesIn(g.suggestDir);
}

bool ReloadChecks::hasMarksFile(const QString& stem) const {
  return marksNames_.contains(stem + ".json");
}

bool ReloadChecks::needsMarks(const QString& transcript) {
  const QString stem = stemOf(transcript);
  // Without a listed marks file the answer is no, with no stat at all; a file created after
  // beginPass counts from the next pass.
  if (!hasMarksFile(stem)) return false;
  // The namespace prefix reaches the free function; the bare name would call this method again.
  return keptAnswer(needsMarks_, stem, stampOf(marksFile(transcript)), stampOf(itemsFile(transcript)),
                    [&] { return nork::needsMarks(transcript); });
}

bool ReloadChecks::hasSectionMarks(const QString& transcript) {
  const QString stem = stemOf(transcript);
  if (!hasMarksFile(stem)) return false;
  return keptAnswer(sectionMarks_, stem, stampOf(marksFile(transcript)), {},
                    [&] { return !sectionMarks(transcript).isEmpty(); });
}

bool ReloadChecks::hasSpeakers(const QString& transcript) {
  return keptAnswer(speakers_, transcript, stampOf(transcript), {},
                    [&] { return nork::hasSpeakers(transcript); });
}

bool ReloadChecks::sectionsExist(const QString& transcript) const {
  return sectionsNames_.contains(stemOf(transcript) + ".json");
}

bool ReloadChecks::suggestionsExist(const QString& transcript) const {
  return suggestNames_.contains(stemOf(transcript) + ".json");
}

bool ReloadChecks::shapedExists(const QString& transcript) const {
  return folderNames_.contains(fileNameOf(shapedFile(transcript)));
}

}  // namespace nork
