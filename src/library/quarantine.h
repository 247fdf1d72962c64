#pragma once

// Removed meetings and removed audio wait in quarantine boxes under trashDir
// before they are deleted for good: a meeting box <stem>/ for trashDays days,
// an audio box "Аудіо · <stem>"/ for one hour. Each box keeps its files in one
// folder per piece kind and the moment of the last move into it in at.txt.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/file_moves.h"

namespace nork {

// One box of the quarantine.
struct TrashItem {
  QString name;    // the stem, or audioPrefix and the stem
  QDateTime at;    // the last move into the box
  double ttl = 0;  // seconds the box lives after `at`
  bool operator==(const TrashItem&) const = default;
};

// The moment as at.txt holds it: "YYYY-MM-DDTHH:MM:SSZ" in UTC.
QString isoStamp(const QDateTime& when);
// Reads exactly that form and nothing else (no blanks, no fraction, no offset).
std::optional<QDateTime> parseIsoStamp(const QString& text);

// Moves every existing file of the meeting into its box, replacing files of
// the same name already there. Stops at the first failure; what moved before it
// stays in the box.
Done moveToTrash(const QString& transcript);

// Moves the given audio files into the meeting's audio box, in order; a missing
// file or a name already in the box fails.
Done moveAudioToTrash(const QString& transcript, const QStringList& files);

// Moves a box's contents back to their folders, never over an existing file,
// and deletes the box. Stops at the first failure; what moved back stays.
Done restoreFromTrash(const QString& name);

// Every box with a readable at.txt, latest removal first.
QList<TrashItem> trashItems();

// Deletes every box whose time to live has run out by `now`; failures wait
// for the next purge.
void purgeTrash(const QDateTime& now = QDateTime::currentDateTimeUtc());

// The whole number in quarantineFile, or 7.
qint64 quarantineDays();

}  // namespace nork
