#pragma once

// Read-only questions about the items of meetings. Nothing is cached: each
// call reads the files again, so an answer is right after every save.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "library/marks.h"
#include "tasks/meet_item.h"

namespace nork {

struct ItemAt {
  QString t;  // the meeting's transcript, or looseTasks
  MeetItem item;
};

// The formed items of the loose tasks, then of each meeting in the given
// order (the model's meeting list).
QList<ItemAt> allItems(const QStringList& meetings);

// The first item of the meeting with this id.
std::optional<MeetItem> item(const QString& t, const QString& id);

// Formed tasks of the meeting whose state is not "done".
int openTasksCount(const QString& t);

// The meeting's task, important and question marks in file order; empty when
// the marks file is missing or does not decode.
QList<Mark> marksOf(const QString& t);

// Whether the meeting has marks that were never turned into items.
bool needsMarks(const QString& t);

}  // namespace nork
