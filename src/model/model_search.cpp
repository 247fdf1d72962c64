// The global search over the whole library.

#include <QFuture>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>

#include "core/globals.h"
#include "model/model.h"
#include "model/search.h"

namespace nork {

namespace {

// What the shared state knows of the meetings, for a walk that may run on
// another thread.
SearchInput snapshot(const Model& m) {
  return SearchInput{globals().looseTasks, m.items(), m.titles(), m.fullTitles(), m.synced(), m.lib()};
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
