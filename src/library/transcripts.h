#pragma once

// The meeting list is the set of transcript files in the transcript folder,
// listed again at every reload.

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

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
  bool isOpen() const { return bool(fd_); }
  // An entry by its name's bytes as the folder listed them: its stamp and
  // whether it is a folder; both stay as they are when it cannot be read.
  void stampListed(const std::string& raw, FileStamp& stamp, bool& folder) const;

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
  bool shaped = false;  // a speaker-shaped transcript lies beside it
  // The lister's number for this name, the same at each of its passes for as
  // long as the name is listed; -1 from a lister of one pass.
  int id = -1;

  // Invalid when the time could not be read.
  QDateTime modified() const;
  // -1 when it could not be read, and for a folder.
  qint64 size() const { return stamp.exists && !folder ? stamp.size : -1; }
};

// One pass over the transcript folder: the transcripts, newest first.
struct FolderListing {
  QList<TranscriptEntry> transcripts;
};

// Lists one transcript folder pass after pass. Every entry whose name ends
// exactly in ".txt", hidden entries and folders included, whose stem may name
// a file; sorted newest first by modification time, stably, an unreadable
// time sorting last. Placeholders of files not yet synced to this computer
// (".icloud") are passed over: nothing here can ask for their download. A
// folder that cannot be listed gives nothing. What each name means is worked
// out once and kept while the name is listed, so that a pass over an
// unchanged folder costs little more than reading it.
class TranscriptLister {
 public:
  TranscriptLister();
  ~TranscriptLister();
  TranscriptLister(TranscriptLister&&) noexcept;
  TranscriptLister& operator=(TranscriptLister&&) noexcept;

  FolderListing list(const QString& folder);

 private:
  struct Names;
  std::unique_ptr<Names> names_;
};

// One pass of a lister of its own.
FolderListing listFolder(const QString& folder);

// The transcripts of the global transcript folder, newest first.
QStringList transcripts();

// The names in a folder that end in `suffix`, hidden ones included, read
// without looking at each entry; empty when the folder cannot be listed.
QSet<QString> namesIn(const QString& dir, const QByteArray& suffix);

}  // namespace nork
