// Titles of meetings, their full wording, display names and the PDF name.

#include "core/constants.h"
#include "core/dialogs.h"
#include "core/graphemes.h"
#include "core/json_decode.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "library/day_groups.h"
#include "library/library_ops.h"
#include "library/titles.h"
#include "model/model.h"

namespace nork {

namespace {
// Titles come back from no other place: an undecodable file is kept aside.
Done saveTitles(const QString& path, const TextMap& map) {
  // The check passes only bytes that parse as JSON and whose root reads as a text map, so JSON
  // that parses but has another shape is refused too.
  return saveStore(path, encodeTitles(map), globals().dataRoot, storeCap::titles,
                   [](const QByteArray& bytes) {
                     const auto root = parseJson(bytes);
                     return root && asTextMap(*root).has_value();
                   });
}
}  // namespace

// A title stored under the transcript's file name wins; without one the name is the one rowParts
// derives from the transcript.
QString Model::name(const QString& transcript) const {
  const auto at = titles().constFind(fileNameOf(transcript));
  return at != titles().cend() ? *at : rowParts(transcript).name;
}

void Model::rename(const QString& transcript) {
  const QString message =
      QStringLiteral("Назва запису, до ") + QString::number(titleLimit) + QStringLiteral(" знаків");
  const auto answer = askName(message, name(transcript));
  if (!answer) return;
  titles.update([&](TextMap& map) { map.insert(fileNameOf(transcript), fitTitle(*answer)); });
  reportSave(saveTitles(globals().titlesFile, titles()));
  // The title store got only what fitTitle returned, so a longer answer is also kept whole in the
  // second store. Length is counted in graphemes: a letter with a combining accent counts once,
  // and an answer of exactly titleLimit does not get here.
  if (graphemeCount(*answer) > titleLimit) setFullTitle(transcript, *answer);
}

void Model::setFullTitle(const QString& transcript, const QString& text) {
  const QString full = text.trimmed();
  fullTitles.update([&](TextMap& map) {
    // Blank text drops the entry instead of storing an empty wording.
    if (full.isEmpty())
      map.remove(fileNameOf(transcript));
    else
      map.insert(fileNameOf(transcript), full);
  });
  reportSave(saveTitles(globals().fullTitlesFile, fullTitles()));
}

// The path is worked out from the current title and kind at each call, so it can change after a
// rename.
QString Model::pdfFile(const QString& transcript) const {
  return globals().folder + "/" + pdfFileName(stemOf(transcript), name(transcript), meetKind(transcript));
}

QString Model::meetKind(const QString& transcript) const {
  const auto link = synced().constFind(fileNameOf(transcript));
  // No link and a link without a kind both end up as nullopt.
  const std::optional<QString> hubKind = link != synced().cend() ? link->kind : std::nullopt;
  // The qualifier is needed: inside the class the bare name finds this method, not the free
  // function.
  return nork::meetKind(placement(transcript), hubKind, lib());
}

}  // namespace nork
