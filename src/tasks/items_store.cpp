/*
 * Maps a transcript to its items file and reads or writes the whole list there. Both directions
 * refuse an unsafe stem before touching a file; itemsFile itself does not check, so a new caller
 * must.
 */
#include "tasks/items_store.h"

#include <QDir>
#include <QFile>

#include "core/file_moves.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"

namespace nork {

QString itemsFile(const QString& transcript) {
  return globals().tasksDir + "/" + stemOf(transcript) + ".json";
}

QList<MeetItem> itemsOf(const QString& transcript) {
  if (!isSafeName(stemOf(transcript))) return {};
  const auto bytes = readBytes(itemsFile(transcript), storeCap::items);
  if (!bytes) return {};
  return decodeItems(*bytes).value_or(QList<MeetItem>{});
}

Done saveItems(const QString& transcript, const QList<MeetItem>& items) {
  if (!isSafeName(stemOf(transcript))) return Failure{unsafeNameText(fileNameOf(transcript))};
  // The decoder goes along as the test of whether stored bytes still read as items.
  return saveStore(itemsFile(transcript), encodeItems(items), globals().dataRoot, storeCap::items,
                   [](const QByteArray& bytes) { return decodeItems(bytes).has_value(); });
}

}  // namespace nork
