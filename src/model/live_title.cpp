/*
 * Trims the typed text, updates the title map in memory, then the automatic mark and the full
 * title, and saves the whole map to disk last.
 */
#include "model/live_title.h"

#include "core/constants.h"
#include "core/graphemes.h"
#include "core/json_decode.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "library/titles.h"
#include "model/model.h"
#include "model/model_title_jobs.h"

namespace nork {

namespace {

// Strips only spaces and tabs, so a line break at either end stays. For tab, space, "a", space,
// `from` stops at 2 and `to` at 3, leaving "a"; all blanks give an empty string.
QString trimmedBlanks(const QString& text) {
  qsizetype from = 0, to = text.size();
  while (from < to && (text[from] == ' ' || text[from] == '\t')) ++from;
  while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t')) --to;
  return text.mid(from, to - from);
}

}  // namespace

void setLiveTitle(Model& m, const TranscriptPath& live, const QString& text, const QString& idea) {
  const QString t = trimmedBlanks(text);
  const TranscriptName key = fileNameOf(live);
  m.titles.update([&](NameMap& map) {
    if (t.isEmpty())
      map.remove(key);
    else
      map.insert(key, fitTitle(t));
  });
  // The trimmed text is what is compared, and a blank one never counts as automatic, even when
  // `idea` is empty too.
  markAutoTitle(live, !t.isEmpty() && t == idea);
  if (graphemeCount(t) > titleLimit) m.setFullTitle(live, t);
  const Done saved = saveStore(globals().titlesFile, encodeTitles(m.titles()), globals().dataRoot,
                               storeCap::titles, [](const QByteArray& bytes) {
                                 const auto root = parseJson(bytes);
                                 return root && asTextMap(*root).has_value();
                               });
  ignoreFailure(saved, lcApp, "titles");
}

}  // namespace nork
