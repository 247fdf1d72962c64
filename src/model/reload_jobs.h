#pragma once

// The per-meeting questions the reload asks at every pass, answered from one
// listing of each folder and from answers kept while the files behind them are
// unchanged, so that a pass over a large library reads almost nothing.

#include <QHash>
#include <QSet>
#include <QString>

#include "library/folder_watch.h"
#include "library/transcripts.h"

namespace nork {

class ReloadChecks {
 public:
  // Starts a pass at `nowNs` (since the epoch) over the transcript folder's
  // listing; the folders of marks, sections and suggestions are listed again
  // unless they have not changed since their last listing.
  void beginPass(const FolderListing& folder, qint64 nowNs);

  // needsMarks of the meeting.
  bool needsMarks(const TranscriptEntry& transcript);
  // Whether sectionMarks of the meeting is not empty.
  bool hasSectionMarks(const TranscriptEntry& transcript);
  // Whether hasSpeakers answers yes for the transcript.
  bool hasSpeakers(const TranscriptEntry& transcript);

  bool sectionsExist(const TranscriptEntry& transcript) const;
  bool suggestionsExist(const TranscriptEntry& transcript) const;
  bool shapedExists(const TranscriptEntry& transcript) const;

 private:
  struct Listed {
    FileStamp stamp;
    bool trusted = false;  // the listing was made well after the folder last changed
    QSet<QString> names;
  };
  struct MarkAnswers {
    int pass = -1;  // the pass that last looked at the files
    FileStamp marks, items;
    bool kept = false;
    // No change to either file reported since they were last looked at, so
    // they need no look now.
    bool watched = false;
    bool needsMarks = false;
    bool sections = false;
  };
  struct SpeakerAnswer {
    FileStamp stamp;
    bool value = false;
  };

  void relist(Listed& listed, const QString& dir) const;
  void forget(const FolderWatch::Changes& changes);
  const MarkAnswers& marksOf(const TranscriptEntry& transcript);
  bool settled(const FileStamp& stamp) const;

  int pass_ = 0;
  qint64 nowNs_ = 0;
  QSet<QString> shaped_;
  Listed marks_, sections_, suggestions_;
  OpenFolder marksDir_, tasksDir_;
  FolderWatch marksWatch_, tasksWatch_;
  QHash<QString, MarkAnswers> markAnswers_;
  QHash<QString, SpeakerAnswer> speakers_;
};

}  // namespace nork
