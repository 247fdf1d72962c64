#pragma once

// The meeting list is the set of transcript files in the transcript folder,
// listed again at every reload.

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

namespace nork {

// What identifies one state of a file: a rewrite changes at least one part.
struct FileStamp {
  bool exists = false;
  qint64 size = 0;
  qint64 modifiedNs = 0;  // since the epoch
  quint64 inode = 0;
  bool operator==(const FileStamp&) const = default;
};

// The stamp of whatever is at the path (links followed); "exists" false when
// there is nothing or it cannot be read.
FileStamp stampOf(const QString& path);

// A folder held open, so that its entries are looked up without walking the
// whole path again.
class OpenFolder {
 public:
  explicit OpenFolder(const QString& dir = {});
  // The stamp of the entry of that name in the folder.
  FileStamp stampOf(const QString& name) const;
  // Whether the entry is a regular file with no other name (no link); a
  // missing one counts when `orMissing`.
  bool soleFile(const QString& name, bool orMissing = false) const;

 private:
  std::shared_ptr<const int> fd_;
};

// One listed transcript with the file values the reload uses.
struct TranscriptEntry {
  QString path;
  QString name;  // the file name, ".txt" included
  QString stem;
  FileStamp stamp;
  bool folder = false;  // a folder named like a transcript has no size

  // Invalid when the time could not be read.
  QDateTime modified() const;
  // -1 when it could not be read, and for a folder.
  qint64 size() const { return stamp.exists && !folder ? stamp.size : -1; }
};

// One pass over the transcript folder: the transcripts, newest first, and the
// stems that have a speaker-shaped transcript beside them.
struct FolderListing {
  QList<TranscriptEntry> transcripts;
  QSet<QString> shaped;
};

// Every entry of `folder` whose name ends exactly in ".txt", hidden entries
// and folders included, whose stem may name a file; sorted newest first by
// modification time, stably, an unreadable time sorting last. Placeholders of
// files not yet synced to this computer (".icloud") are passed over: nothing
// here can ask for their download. A folder that cannot be listed gives nothing.
FolderListing listFolder(const QString& folder);

// The transcripts of the global transcript folder, newest first.
QStringList transcripts();

// The names in a folder that end in `suffix`, hidden ones included, read
// without looking at each entry; empty when the folder cannot be listed.
QSet<QString> namesIn(const QString& dir, const QByteArray& suffix);

}  // namespace nork
