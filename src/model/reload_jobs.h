#pragma once

// The per-meeting questions the reload asks at every pass, answered from one
// listing of each folder and from answers kept while the files behind them are
// unchanged, so that a pass over a large library reads almost nothing.

#include <QMap>
#include <QSet>
#include <QString>
#include <optional>
#include <unordered_map>
#include <vector>

#include "library/folder_watch.h"
#include "library/transcripts.h"

namespace nork {

class ReloadChecks {
 public:
  // The transcript folder, listed by a lister kept from pass to pass.
  FolderListing list(const QString& folder) { return lister_.list(folder); }

  // Starts a pass at `nowNs` (since the epoch); the folders of marks, sections
  // and suggestions are listed again unless they have not changed since their
  // last listing.
  void beginPass(qint64 nowNs);

  // needsMarks of the meeting.
  bool needsMarks(const TranscriptEntry& transcript);
  // Whether sectionMarks of the meeting is not empty.
  bool hasSectionMarks(const TranscriptEntry& transcript);
  // Whether hasSpeakers answers yes for the transcript.
  bool hasSpeakers(const TranscriptEntry& transcript);

  // Whether `titles` (keyed by transcript file name) has the meeting; the
  // answer is kept while the same map is asked.
  bool titled(const TranscriptEntry& transcript, const QMap<QString, QString>& titles);

  bool sectionsExist(const TranscriptEntry& transcript);
  bool suggestionsExist(const TranscriptEntry& transcript);
  bool shapedExists(const TranscriptEntry& transcript) const { return transcript.shaped; }

 private:
  struct Listed {
    FileStamp stamp;
    bool trusted = false;  // the listing was made well after the folder last changed
    QSet<QString> names;
    quint32 version = 0;  // counts the listings that were read
  };
  // Whether a name stands in a listing, as last looked up.
  struct InListing {
    quint32 version = 0;
    bool listed = false;
  };
  // What is kept about one meeting.
  struct Facts {
    // "<stem>.json": its files' name in the marks, tasks, sections and suggestions folders.
    QString json;
    int pass = -1;  // the pass that last looked at the marks and items files
    FileStamp marks, items;
    bool kept = false;
    // No change to either file reported since they were last looked at, so
    // they need no look now.
    bool watched = false;
    bool needsMarks = false;
    bool sections = false;
    InListing inMarks, inSections, inSuggestions, inTitles;
    std::optional<FileStamp> speakersStamp;  // the transcript's stamp when hasSpeakers was kept
    bool speakers = false;
  };

  void relist(Listed& listed, const QString& dir) const;
  void forget(const FolderWatch::Changes& changes);
  Facts& factsOf(const TranscriptEntry& transcript);
  bool inListing(const Facts& facts, const Listed& listed, InListing& kept) const;
  const Facts& marksOf(const TranscriptEntry& transcript);
  bool settled(const FileStamp& stamp) const;

  int pass_ = 0;
  qint64 nowNs_ = 0;
  TranscriptLister lister_;
  Listed marks_, sections_, suggestions_;
  QMap<QString, QString> titles_;  // the map last asked, kept so that a change to it shows
  quint32 titlesVersion_ = 0;
  OpenFolder marksDir_, tasksDir_;
  FolderWatch marksWatch_, tasksWatch_;
  // By name; reached through the lister's number of the name where there is one.
  std::unordered_map<QString, Facts> facts_;
  std::vector<Facts*> byId_;
};

}  // namespace nork
