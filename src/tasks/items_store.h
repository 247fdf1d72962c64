#pragma once

// The one file per meeting that holds its items: <tasksDir>/<stem>.json.
// Every reader and writer of items goes through itemsOf and saveItems.

#include <QList>
#include <QString>

#include "core/result.h"
#include "tasks/meet_item.h"

namespace nork {

// <tasksDir>/<stem of the transcript>.json; looseTasks gives "Без зустрічі.json".
QString itemsFile(const QString& transcript);

// The meeting's items in file order, read afresh; empty when the file is
// missing, unreadable or does not decode in every detail.
QList<MeetItem> itemsOf(const QString& transcript);

// Writes the whole list atomically. A file that no longer decodes is first
// copied aside (".broken-<stamp>") so that nothing is lost silently; when that
// copy cannot be made nothing is written. A failure says why. The caller empties the issue cache before and
// counts the change (Model.tick) after, written or not.
Done saveItems(const QString& transcript, const QList<MeetItem>& items);

}  // namespace nork
