#pragma once

// The per-meeting questions the reload asks at every pass, answered from one
// listing of each folder and from answers kept while the files behind them are
// unchanged, so that a pass over a large library reads almost nothing.

#include <QHash>
#include <QSet>
#include <QString>

#include "library/transcripts.h"

namespace nork {

// What identifies one state of a file: a rewrite changes at least one part.
struct FileStamp {
  bool exists = false;
  qint64 size = 0;
  qint64 modifiedNs = 0;
  quint64 inode = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const QString& path);

class ReloadChecks {
 public:
  // Lists the folders whose entries the pass looks up; `folder` is the
  // transcript folder's listing the pass already made.
  void beginPass(const FolderListing& folder);

  // needsMarks of the meeting.
  bool needsMarks(const QString& transcript);
  // Whether sectionMarks of the meeting is not empty.
  bool hasSectionMarks(const QString& transcript);
  // Whether hasSpeakers answers yes for the transcript.
  bool hasSpeakers(const QString& transcript);

  bool sectionsExist(const QString& transcript) const;
  bool suggestionsExist(const QString& transcript) const;
  bool shapedExists(const QString& transcript) const;

 private:
  template <typename T>
  struct Kept {
    FileStamp a, b;
    T value;
  };

  bool hasMarksFile(const QString& stem) const;

  QSet<QString> folderNames_, marksNames_, sectionsNames_, suggestNames_;
  QHash<QString, Kept<bool>> needsMarks_, sectionMarks_, speakers_;
};

}  // namespace nork
