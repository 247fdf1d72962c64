#pragma once

// What the task actions send to the hub, and what a task row pulled from the
// hub changes in a local item: values in, values out.

#include <QDate>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "hub/hub_records.h"
#include "tasks/meet_item.h"

namespace nork {

// A history or comment line: "dd.MM.yyyy HH:mm · <text>".
QString historyLine(const QString& text, const QDateTime& now = QDateTime::currentDateTime());

// The due text read by parseDue, as "yyyy-MM-dd"; none when no day is read.
std::optional<QString> isoDue(const QString& due, const QDate& today = QDate::currentDate());

// The body of "nork_task_new". Exactly one of "me" (the assignee is `owner`),
// "assignee_id" (the first of `people` with that exact name) and "owner".
QJsonObject taskNewBody(const MeetItem& item, const QString& sub, const QString& end,
                        const QList<Person>& people, const QString& owner);

// What an edit of a linked task sends with "nork_task_set", without "row":
// a new non-empty title, a new due that reads as a day, a new non-empty
// assignee (with "owner" beside "assignee_id"). Empty when none of these.
QJsonObject taskEditFields(const MeetItem& before, const MeetItem& after, const QList<Person>& people,
                           const QDate& today = QDate::currentDate());

// One change that a hub task row brings to a local item, with its history text.
struct PulledChange {
  QString log;
  std::function<void(MeetItem&)> apply;
};

// The row of a record of "nork_task_states"; none when "row" is not an integer
// or "status" is not a text, and then the whole record is skipped.
std::optional<qint64> pulledRow(const QJsonObject& record);

// The changes a valid record brings to the item as it was read: the status
// always, and in the remote workspace the title, the assignee and the due.
QList<PulledChange> pulledChanges(const QJsonObject& record, const MeetItem& local, bool remote,
                                  const QDate& today = QDate::currentDate());

}  // namespace nork
