#include "tasks/items_store.h"

#include <QDir>
#include <QFile>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"

namespace nork {

QString itemsFile(const QString& transcript) {
  return globals().tasksDir + "/" + stemOf(transcript) + ".json";
}

QList<MeetItem> itemsOf(const QString& transcript) {
  if (!isSafeName(stemOf(transcript))) return {};
  QFile f(itemsFile(transcript));
  if (!f.open(QIODevice::ReadOnly)) return {};
  return decodeItems(f.readAll()).value_or(QList<MeetItem>{});
}

bool saveItems(const QString& transcript, const QList<MeetItem>& items) {
  if (!isSafeName(stemOf(transcript))) return false;
  QDir().mkpath(globals().tasksDir);
  const QString path = itemsFile(transcript);
  keepBroken(path, [](const QByteArray& bytes) { return decodeItems(bytes).has_value(); });
  return writeFileAtomic(path, encodeItems(items));
}

}  // namespace nork
