/*
 * Answers questions about meetings by filtering what itemsOf and allMarks return on each call. The
 * lists are the functions' own, so matches are moved out of them rather than copied.
 */
#include "tasks/item_queries.h"

#include <QFileInfo>

#include "core/constants.h"
#include "core/globals.h"
#include "core/kinds.h"
#include "core/meeting_id.h"
#include "tasks/items_store.h"

namespace nork {

QList<ItemAt> allItems(const QStringList& meetings) {
  QList<ItemAt> out;
  QStringList keys{globals().looseTasks};
  keys.append(meetings);
  for (const QString& t : keys)
    for (MeetItem& m : itemsOf(t))
      if (m.formed) out.append({t, std::move(m)});
  return out;
}

std::optional<MeetItem> item(const QString& t, const QString& id) {
  for (MeetItem& m : itemsOf(t))
    if (m.id == id) return std::move(m);
  return std::nullopt;
}

int openTasksCount(const QString& t) {
  int n = 0;
  for (const MeetItem& m : itemsOf(t))
    if (m.kind == kind::task && m.formed && m.state() != state::done) ++n;
  return n;
}

QList<Mark> marksOf(const QString& t) {
  QList<Mark> kept;
  for (Mark& m : allMarks(t)) {
    for (const MarkKind& k : markKinds) {
      if (k.kind == m.kind) {
        // One match is enough; going on would test and perhaps append a mark already moved from.
        kept.append(std::move(m));
        break;
      }
    }
  }
  return kept;
}

bool needsMarks(const QString& t) {
  if (marksOf(t).isEmpty()) return false;
  const QList<MeetItem> items = itemsOf(t);
  // An empty or undecodable file means the marks were already handled.
  if (items.isEmpty()) return !QFileInfo::exists(itemsFile(t));
  // One item from another source shows that the marks were handled. Items that are all manual say
  // nothing about them, so the answer is still yes.
  for (const MeetItem& m : items)
    if (m.source != source::manual) return false;
  return true;
}

}  // namespace nork
