#pragma once

// The meeting list is the set of transcript files in the transcript folder,
// listed again at every reload.

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace nork {

// One listed transcript with the file values the reload uses.
struct TranscriptEntry {
  QString path;
  QDateTime modified;  // invalid when it could not be read
  qint64 size = -1;    // -1 when it could not be read, and for a folder
};

// One pass over the transcript folder: the transcripts, newest first, and the
// name of every entry, so that the existence of the meeting files kept beside
// the transcripts needs no further look at the disk.
struct FolderListing {
  QList<TranscriptEntry> transcripts;
  QSet<QString> names;
};

// Every entry of `folder` whose name ends exactly in ".txt", hidden entries
// and folders included, whose stem may name a file; sorted newest first by
// modification time, stably, an unreadable time sorting last. Placeholders of
// files not yet synced to this computer (".icloud") are passed over. A folder
// that cannot be listed gives nothing.
FolderListing listFolder(const QString& folder);

// The transcripts of the global transcript folder, newest first.
QStringList transcripts();

// The names in a folder (hidden ones included), without looking at each entry;
// empty when it cannot be listed.
QSet<QString> namesIn(const QString& dir);

}  // namespace nork
