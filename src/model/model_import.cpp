/*
 * Turns chosen local files into meetings. Each URL starts a coroutine that branches on the
 * extension: a document has its text extracted and written straight to a transcript, while any
 * other file is copied or converted into the audio folder and keeps a row in `importing`. Slow
 * work runs on the import pool, and the model is touched only between awaits, after its QPointer
 * is checked again. Names claimed in `importClaims` before an await keep overlapping imports
 * apart.
 */
#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

#include "ai/notify.h"
#include "core/constants.h"
#include "core/dialogs.h"
#include "core/file_moves.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/settings.h"
#include "core/stored_files.h"
#include "library/document_text.h"
#include "library/import.h"
#include "library/import_names.h"
#include "model/model.h"

namespace nork {

namespace {

// What running imports hold, and the stems of rows still awaiting their
// transcript: an import takes none of them.
ImportClaims takenNames(const Model& m) {
  ImportClaims taken = m.importClaims;
  for (const Importing& row : m.importing()) taken.stems.insert(row.id);
  return taken;
}

void dropRows(Model& m, const QString& stem) {
  m.importing.update(
      [&](QList<Importing>& rows) { rows.removeIf([&](const Importing& r) { return r.id == stem; }); });
}

// Parameters are taken by value because the coroutine outlives its caller's frame once it
// suspends.
QCoro::Task<void> importDocument(QPointer<Model> m, QString path, QString name, QString ext) {
  QFuture<QString> extraction = QtConcurrent::run(importPool(), [path] {
    const std::optional<QString> text = documentText(path);
    return text ? text->trimmed() : QString();
  });
  const QString text = co_await extraction;
  if (!m) co_return;
  // A document that could not be read and one holding only whitespace both arrive here as an empty
  // string, so neither leaves a transcript behind.
  if (text.isEmpty()) {
    m->importError.set(name + QString::fromUtf16(ext == QLatin1String("pdf") ? kScannedPdf : kUnreadable));
    co_return;
  }

  // The name is held while the transcript is written off the main thread.
  const QString stem = importStems(path, takenNames(*m)).stem;
  // No await may come between choosing the stem and this insert, or another import could pick the
  // same one.
  m->importClaims.stems.insert(stem);
  const QString file = transcriptFor(stem);
  QFuture<bool> writing =
      QtConcurrent::run(importPool(), [file, text] { return writeFileAtomic(file, text.toUtf8()).ok(); });
  const bool saved = co_await writing;
  if (!m) co_return;
  m->importClaims.stems.remove(stem);
  if (!saved) {
    m->importError.set(name + QString::fromUtf16(kNotSaved));
    co_return;
  }

  // A document is imported, not recognised: it is announced as such here,
  // and the periodic check counts it as announced.
  const Setting<QStringList> seen = globals().isKalyn ? settings::seenKalyn : settings::seen;
  QStringList announced = seen.value();
  // The name goes into the stored list before the notice, and a name already there is not
  // announced again.
  if (!announced.contains(fileNameOf(file))) {
    announced << fileNameOf(file);
    seen.set(announced);
    notify(QStringLiteral("Документ імпортовано"), stem, file, true);
  }

  // The list must be reloaded before the lookup below; the transcript is opened only if the reload
  // listed it.
  m->reload();
  const QStringList listed = m->items();
  const auto found =
      std::find_if(listed.cbegin(), listed.cend(), [&](const QString& t) { return stemOf(t) == stem; });
  if (found != listed.cend()) m->open(*found);
}

QCoro::Task<void> importAudio(QPointer<Model> m, QString path, QString name, QString ext) {
  const QString audioDir = globals().audioDir;
  // Runs before the first await, so the next file of the same batch already sees this stem and
  // base as taken.
  const ImportStems names = importStems(path, takenNames(*m));
  m->importClaims.stems.insert(names.stem);
  m->importClaims.bases.insert(names.base);
  const QString tmp = importTempFile();
  ignoreFailure(makeFolder(audioDir), lcModel, "audio folder (the move below reports it)");
  // The row starts without an audio name; that is filled in once the file is in place.
  m->importing.update([&](QList<Importing>& rows) { rows.append(Importing{names.stem, name, QString()}); });
  m->open(transcriptFor(names.stem));

  const bool copy = audioExts.contains(ext);
  QFuture<bool> job = QtConcurrent::run(
      importPool(), [copy, path, tmp] { return copy ? copyAudio(path, tmp) : exportAudio(path, tmp); });
  const bool ok = co_await job;

  // A copied file keeps its lower-cased extension, an exported one becomes m4a: base "talk" gives
  // "talk.mp3" for a copied mp3.
  const QString finalName = names.base + QLatin1Char('.') + (copy ? ext : QStringLiteral("m4a"));
  bool placed = false;
  if (ok) {
    ignoreFailure(touchModified(tmp), lcModel, "imported audio keeps its old time");
    // The finished file is moved in under its final name without replacing an existing one, so a
    // name clash counts as a failure.
    placed = renameNoReplace(tmp, audioDir + QLatin1Char('/') + finalName).ok();
  }
  // Comes before the model check, so the temporary file goes even when the model is already gone.
  if (!placed) QFile::remove(tmp);
  if (!m) co_return;
  // On success the row stays in `importing`, so takenNames still reserves the stem after this
  // claim ends.
  m->importClaims.stems.remove(names.stem);
  m->importClaims.bases.remove(names.base);

  if (placed) {
    m->importing.update([&](QList<Importing>& rows) {
      for (Importing& row : rows) {
        if (row.id != names.stem) continue;
        row = Importing{names.stem, name, finalName};
        break;
      }
    });
    co_return;
  }
  dropRows(*m, names.stem);
  m->importError.set(name + QString::fromUtf16(ok ? kNotSaved : kNoSound));
}

QCoro::Task<void> runImport(QPointer<Model> m, QUrl url) {
  const QString path = QDir::cleanPath(url.toLocalFile());
  const QString name = QFileInfo(path).fileName();
  const QString ext = importExtension(name).toLower();
  if (isDocumentExtension(ext))
    co_await importDocument(m, path, name, ext);
  else
    co_await importAudio(m, path, name, ext);
}

}  // namespace

void Model::chooseFiles() {
  const QList<QUrl> urls =
      openFiles(QStringLiteral("Аудіо, відео, TXT, PDF або Word"), QStringLiteral("Завантажити"));
  if (!urls.isEmpty()) importFiles(urls);
}

void Model::importFiles(const QList<QUrl>& urls) {
  // Cleared once per batch, not per file, so an error from one file is not wiped by the start of
  // the next.
  importError.set(QString());
  for (const QUrl& url : urls)
    if (url.isLocalFile()) importFile(url);
}

QCoro::Task<void> Model::importFile(QUrl url) {
  return runImport(this, std::move(url));
}

}  // namespace nork
