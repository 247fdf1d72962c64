#pragma once

// The global search: every word of the query looked for in the names, people,
// tags, folders, items, generated descriptions, notes, transcript and
// attachments of each meeting. No index, no ranking: the hits come in the
// order of the walk.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

#include <QUuid>
#include <optional>

#include "hub/sync_records.h"
#include "library/library_records.h"
#include "model/meeting_tab.h"

class QThreadPool;

namespace nork {

// One result of the global search; never stored. Each hit is new.
struct Hit {
  Hit(QString t, QString kind, QString text, MeetingTab tab, std::optional<QString> task = std::nullopt);

  QUuid id;
  QString t;  // the meeting's transcript, or looseTasks
  QString kind;
  QString text;
  MeetingTab tab = MeetingTab::transcript;  // meeting page tab to open
  std::optional<QString> task;
};

// The form both sides are compared in: lower case, then canonical
// composition, so a decomposed letter matches its precomposed form.
QString searchForm(const QString& text);

// The query's words: lower-cased and split at the blank U+0020 only, empty
// pieces dropped. Tabs and line ends stay inside a word.
QStringList searchWords(const QString& query);

// Every word occurs in the text, in any order, maybe inside a longer word.
bool matchesAll(const QString& text, const QStringList& words);

// A line as a hit shows it: without blanks at the ends, bold marks and a
// leading list dash, and at most 170 characters, starting 60 before the first
// word ("…" first) when the word lies further in.
QString snippet(const QString& line, const QStringList& words);

// The shared state the search reads, taken on the main thread. The copies
// share their data with the model's, so taking them costs next to nothing;
// what each meeting is called is worked out where its files are read.
struct SearchInput {
  QString looseTasks;
  QStringList meetings;  // transcripts, in list order
  QMap<QString, QString> titles, fullTitles;
  SyncMap synced;
  Library lib;
};

// The walk over the files; safe to run on any thread but one of
// searchReadPool's. The meetings are read side by side on that pool while the
// calling thread helps. Once `stopped` says so, the rest is skipped and the
// hits found so far are of no use.
QList<Hit> searchLibrary(const SearchInput& input, const QStringList& words,
                         const std::function<bool()>& stopped = {});

// The pool the reads of one meeting each run on. Its tasks never wait for
// anything, so any number of searches can wait on it without locking up.
QThreadPool* searchReadPool();

// The distinct meetings of the hits in order of first appearance, each with
// its hits in order, at most `perMeeting` of them.
struct HitGroup {
  QString t;
  QList<Hit> hits;
};
QList<HitGroup> groupHits(const QList<Hit>& hits, int perMeeting = 8);

}  // namespace nork
