#include "library/pending_audio.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "core/constants.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "portable/list_files.h"
#include "portable/worker.h"

namespace nork {

namespace {

// Rewrites the list without the lines `drop` picks; untouched when none goes.
template <typename Drop>
void dropLines(const QString& path, Drop drop) {
  const auto text = readText(path);
  if (!text) return;
  QStringList lines = text->split('\n');
  if (lines.removeIf(drop) == 0) return;
  ignoreFailure(writeFileAtomic(path, lines.join('\n').toUtf8()), lcLibrary(), "pending list");
}

}  // namespace

QList<Importing> pendingRows(const QList<Importing>& importing, const QString& working) {
  if (working.isEmpty()) return importing;
  const bool carried =
      std::any_of(importing.cbegin(), importing.cend(), [&](const Importing& r) { return r.id == working; });
  if (carried) return importing;
  QList<Importing> rows = importing;
  rows.append(Importing{working, {}, {}});
  return rows;
}

QList<Importing> withWaitingAudio(const QList<Importing>& rows, const QSet<QString>& transcribed,
                                  const QStringList& failed) {
  QList<Importing> out = rows;
  for (const QFileInfo& audio : newAudio({})) {
    const QString name = audio.fileName();
    const MeetingStem stem = audioStem(name);
    if (!isSafeName(stem) || transcribed.contains(stem) || failed.contains(name)) continue;
    // Already listed, by the stem it will have or by the file it lies in.
    if (std::any_of(out.cbegin(), out.cend(),
                    [&](const Importing& r) { return r.id == stem || r.file == name; }))
      continue;
    // A recorder's name says it was recorded; an import keeps its own name.
    const bool recorded = stem != QFileInfo(name).completeBaseName();
    out.append(Importing{stem, recorded ? QStringLiteral("Запис") : name, name});
  }
  return out;
}

QStringList fileLines(const QString& path) {
  const auto text = readText(path);
  return text ? text->split('\n') : QStringList();
}

QStringList failedAmong(const QStringList& audio, const QStringList& failed) {
  QStringList out;
  for (const QString& file : audio)
    if (failed.contains(fileNameOf(file))) out << file;
  return out;
}

void handBack(const QStringList& names) {
  const Globals& g = globals();
  // The portable worker appends to these lists meanwhile; a line it adds
  // between the read and the write must not vanish. Its appends are short.
  const ListLock lock(500);
  if (!lock.held()) qCDebug(lcLibrary) << "lists changed without their lock";
  dropLines(g.failedFile, [&](const QString& line) { return names.contains(line); });
  dropLines(g.seenFile, [&](const QString& line) {
    return std::any_of(names.cbegin(), names.cend(),
                       [&](const QString& name) { return line.endsWith(" " + name); });
  });
}

bool recognitionFailed(const QString& transcript, qint64 size) {
  static const QByteArray failed = failedTranscriptText.toUtf8();
  // A line end more or less, or a carriage return, is the same text.
  if (size < failed.size() - 1 || size > failed.size() + 2) return false;
  const std::optional<QByteArray> bytes = readBytes(transcript, failed.size() + 3);
  return bytes && bytes->trimmed() == failed.trimmed();
}

bool recognitionFailed(const QString& transcript) {
  return recognitionFailed(transcript, QFileInfo(transcript).size());
}

}  // namespace nork
