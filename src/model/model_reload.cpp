#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <utility>

#include "core/globals.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/settings.h"
#include "core/stored_files.h"
#include "library/pending_audio.h"
#include "library/transcripts.h"
#include "model/model.h"
#include "tasks/item_queries.h"

namespace nork {

namespace {

// A transcript must have been quiet this long before its final title is made.
constexpr qint64 kQuietSeconds = 120;
// Shorter transcripts are not worth shaping.
constexpr qint64 kShapeMinBytes = 600;

// A pass over an unchanged disk tells the views nothing: they need not
// redraw every 10 seconds.
template <typename Field, typename Value>
void setIfChanged(Field& field, Value&& value) {
  if (field() != value) field.set(std::forward<Value>(value));
}

TextSet titlesAuto() {
  return settings::titlesAuto.value();
}

}  // namespace

void Model::reload() {
  const Globals& g = globals();
  const QDateTime now = QDateTime::currentDateTimeUtc();

  issueCache.clear();
  purgeTrash(now);
  setIfChanged(trash, trashItems());

  const FolderListing listing = reloadChecks.list(g.folder);
  QStringList urls;
  urls.reserve(listing.transcripts.size());
  for (const TranscriptEntry& e : listing.transcripts) urls << e.path;
  setIfChanged(items, urls);

  const QStringList failed = fileLines(g.failedFile);
  AutoJobs* const jobs = autoJobs;

  const auto dropRows = [this](const QString& id) {
    importing.update(
        [&](QList<Importing>& rows) { rows.removeIf([&](const Importing& r) { return r.id == id; }); });
  };
  const QList<Importing> rows = importing();
  QHash<QString, QString> byStem;  // only while something is being imported
  if (!rows.isEmpty())
    for (const TranscriptEntry& e : listing.transcripts) byStem.insert(e.stem, e.path);
  for (const Importing& row : rows) {
    if (const auto listed = byStem.constFind(row.id); listed != byStem.constEnd()) {
      const QString t = *listed;
      dropRows(row.id);
      showDay(t);
      const QString name = fileNameOf(t);
      if (jobs && !formed.contains(name) && !marksOf(t).isEmpty() && !recognitionFailed(t)) {
        formed.insert(name);
        jobs->formFromMarks(t);
      }
    } else if (row.file.isEmpty()) {
      continue;  // the audio is not in place yet
    } else if (failed.contains(row.file)) {
      dropRows(row.id);
      importError.set(row.name + QStringLiteral(": не вдалося розпізнати"));
    } else if (!QFileInfo::exists(g.audioDir + "/" + row.file)) {
      dropRows(row.id);  // the audio was taken away
    }
  }

  // Audio without a transcript is listed from the disk at every pass: rows kept
  // only in memory would be lost to a restart while the engine is missing.
  {
    QSet<QString> transcribed;
    transcribed.reserve(listing.transcripts.size());
    for (const TranscriptEntry& e : listing.transcripts) transcribed.insert(e.stem);
    setIfChanged(importing, withWaitingAudio(importing(), transcribed, failed));
  }

  // The worker's stem becomes a pending row, and a row's stem a path: a name
  // that is not one plain component of the transcript folder is not shown.
  QString stem = readText(g.workingFile, storeCap::small).value_or(QString()).trimmed();
  if (!stem.isEmpty() && !isSafeName(stem)) {
    qCWarning(lcModel) << "working.txt holds a name that is not a meeting's; skipped";
    stem.clear();
  }
  setIfChanged(working, stem);

  if (const auto& sel = selected(); !sel || (!urls.contains(*sel) && !isPending(*sel)))
    selected.set(urls.isEmpty() ? std::nullopt : std::optional<QString>(urls.first()));

  if (!jobs) return;
  ReloadChecks& checks = reloadChecks;
  checks.beginPass(now.toMSecsSinceEpoch() * 1000000);
  // A meeting whose recognition failed has nothing for the AI jobs to read;
  // once recognised again it is taken like a new one.
  QList<TranscriptEntry> entries;
  entries.reserve(listing.transcripts.size());
  for (const TranscriptEntry& e : listing.transcripts)
    if (!recognitionFailed(e.path, e.size())) entries << e;

  for (const TranscriptEntry& e : entries) {
    if (formed.contains(e.name) || !checks.needsMarks(e)) continue;
    formed.insert(e.name);
    jobs->formFromMarks(e.path);
  }

  for (const TranscriptEntry& e : entries) {
    if (sectioned.contains(e.name) || checks.sectionsExist(e) || !checks.hasSectionMarks(e)) continue;
    sectioned.insert(e.name);
    jobs->makeSections(e.path);
  }

  for (const TranscriptEntry& e : entries) {
    if (checks.titled(e, titles()) || naming.contains(e.name)) continue;
    jobs->makeTitle(e.path, false);
    break;
  }

  if (const TextSet autoTitled = titlesAuto(); !autoTitled.isEmpty()) {
    for (const TranscriptEntry& e : entries) {
      if (!autoTitled.contains(e.name) || naming.contains(e.name) || working().contains(e.stem)) continue;
      // An unreadable time counts as now: such a meeting waits.
      if (!e.modified().isValid() || e.modified().secsTo(now) < kQuietSeconds) continue;
      jobs->makeTitle(e.path, true);
      break;
    }
  }

  if (shaping().isEmpty()) {
    // The cheap tests go first: telling speakers apart reads the transcript.
    for (const TranscriptEntry& e : entries) {
      if (e.size() <= kShapeMinBytes || shapeFailed().contains(e.path) || checks.shapedExists(e) ||
          checks.hasSpeakers(e))
        continue;
      jobs->shape(e.path);
      break;
    }
  }

  if (!shortening) jobs->shortenTitle();

  if (suggesting.size() == suggestDone) {
    for (const TranscriptEntry& e : entries) {
      if (suggesting.contains(e.name) || checks.suggestionsExist(e)) continue;
      suggesting.insert(e.name);
      QPointer<Model> self(this);
      jobs->makeSuggest(e.path, [self] {
        if (self) ++self->suggestDone;
      });
      break;
    }
  }
}

}  // namespace nork
