/*
 * Tracks meetings that still await a transcript and the audio files that failed. Pending rows are
 * derived from `importing` and `working` on each call, and matched to a transcript by stem;
 * failures come from comparing a meeting's audio with the lines of the failed-file list.
 */
#include <algorithm>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "library/meeting_files.h"
#include "library/pending_audio.h"
#include "model/model.h"

namespace nork {

QList<Importing> Model::pending() const {
  return pendingRows(importing(), working());
}

bool Model::isPending(const QString& transcript) const {
  // A listed transcript is never pending, even if a row with its stem is still around.
  if (items().contains(transcript)) return false;
  const QString stem = stemOf(transcript);
  const QList<Importing> rows = pending();
  return std::any_of(rows.cbegin(), rows.cend(), [&](const Importing& r) { return r.id == stem; });
}

void Model::trackRecording(const QString& stem, const QString& name) {
  if (stem.isEmpty()) return;
  const QList<Importing>& rows = importing();
  // Tracking the same stem twice neither adds a second row nor opens the meeting again.
  if (std::any_of(rows.cbegin(), rows.cend(), [&](const Importing& r) { return r.id == stem; })) return;
  importing.update([&](QList<Importing>& list) {
    list.append(Importing{stem, QStringLiteral("Запис"), name});
  });
  open(transcriptFor(stem));
}

QStringList Model::audioFiles(const QString& transcript) const {
  QStringList out;
  for (const TrashPart& part : trashParts(stemOf(transcript)))
    if (part.to == QLatin1String("audio")) out << part.from;
  return out;
}

QStringList Model::failedAudio(const QString& transcript) const {
  return failedAmong(audioFiles(transcript), fileLines(globals().failedFile));
}

void Model::retryAudio(const QString& transcript) {
  QStringList names;
  // Files are handed back by bare name, without their folder.
  for (const QString& file : failedAudio(transcript)) names << fileNameOf(file);
  handBack(names);
  tick.set(tick() + 1);
}

}  // namespace nork
