// Day groups of the meeting list and opening a meeting.

#include "core/meeting_id.h"
#include "library/day_groups.h"
#include "model/model.h"

namespace nork {

QString Model::dayKey(const QString& transcript) const {
  return dayGroupKey(globals().isKalyn, synced().contains(fileNameOf(transcript)),
                     dayText(stemOf(transcript)));
}

// Toggles the group only while it is closed, as a toggle on an open one would fold it away.
void Model::showDay(const QString& transcript) {
  const QString key = dayKey(transcript);
  const bool isToday = dayLabel(dayText(stemOf(transcript)), today()) == QStringLiteral("Сьогодні");
  if (!isOpen(key, isToday)) toggleFold(key);
}

// Leaves the other views, the folder and the tag filter before selecting, then unfolds the
// meeting's day so that its row is not hidden.
void Model::open(const QString& transcript) {
  showAll.set(false);
  showCal.set(false);
  openFolder.set(std::nullopt);
  openTags.set({});
  syncing.set(false);
  selected.set(transcript);
  tab.set(MeetingTab::overview);
  showDay(transcript);
}

}  // namespace nork
