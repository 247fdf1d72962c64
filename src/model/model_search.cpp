// The global search over the whole library.

#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include "core/constants.h"
#include "model/model.h"
#include "library/day_groups.h"
#include "core/meeting_id.h"
#include "model/search.h"

namespace nork {

namespace {

// What the shared state knows of the meetings, for a walk that may run on
// another thread.
SearchInput snapshot(const Model& m) {
  SearchInput input;
  input.looseTasks = globals().looseTasks;
  const Library& lib = m.lib();
  for (const QString& t : m.items()) {
    SearchMeeting s;
    s.t = t;
    s.displayName = m.name(t);
    const QString file = fileNameOf(t);
    const RowParts row = rowParts(t);
    const auto link = m.synced().constFind(file);
    const QString hubKind = link != m.synced().cend() ? link->kind.value_or(QString()) : QString();
    s.names = QStringList{s.displayName, m.fullTitles().value(file), row.name, row.when, hubKind}.join(' ');
    for (const QString& person : m.participants(t))
      if (person != ownerName) s.people << person;
    const Placement placement = m.placement(t);
    for (const Tag& tag : lib.tags)
      if (placement.tags.contains(tag.id)) s.tags << tag.name;
    for (const Folder& folder : lib.folders)
      if (placement.folders.contains(folder.id)) s.folders << folder.name;
    input.meetings << s;
  }
  return input;
}

}  // namespace

QList<Hit> Model::search(const QString& query) const {
  const QStringList words = searchWords(query);
  if (words.isEmpty()) return {};
  return searchLibrary(snapshot(*this), words);
}

QFuture<QList<Hit>> Model::searchLater(const QString& query) const {
  // Only the newest query's hits are shown: the one before it stops reading.
  static QFuture<QList<Hit>> newest;
  newest.cancel();
  const QStringList words = searchWords(query);
  if (words.isEmpty()) {
    newest = QtFuture::makeReadyFuture(QList<Hit>{});
    return newest;
  }
  newest = QtConcurrent::run([input = snapshot(*this), words](QPromise<QList<Hit>>& promise) {
    QList<Hit> hits = searchLibrary(input, words, [&promise] { return promise.isCanceled(); });
    if (!promise.isCanceled()) promise.addResult(std::move(hits));
  });
  return newest;
}

}  // namespace nork
