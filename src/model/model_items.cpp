#include "model/model.h"
#include "tasks/items_store.h"

namespace nork {

QList<MeetItem> Model::itemsOf(const QString& transcript) const {
  return nork::itemsOf(transcript);
}

Done Model::saveItems(const QString& transcript, const QList<MeetItem>& items) {
  // Issue counts of every meeting are worked out again on their next use.
  issueCache.clear();
  Done saved = nork::saveItems(transcript, items);
  reportSave(saved);
  tick.set(tick() + 1);  // also when the write failed, so views re-read the file
  return saved;
}

void Model::openTasks(const std::optional<QString>& transcript) {
  allMeet.set(transcript);
  allWho.set(std::nullopt);
  syncing.set(false);
  showAll.set(true);
  showCal.set(false);
}

}  // namespace nork
