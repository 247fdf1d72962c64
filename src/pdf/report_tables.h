#pragma once

// The task and problem tables of a meeting report: the problems section's
// grouped grid tables and the tasks section's blocks by person. `today` is
// the day the deadlines are judged against.

#include <QDate>
#include <QString>

#include "core/meeting_id.h"

namespace nork {

// Up to four groups: split and unsplit tasks, problems with and without a
// task; the problems description as plain Markdown when none has a row.
QString problemsHtml(const TranscriptPath& txt, const QDate& today);

// One block per assignee, most tasks first, each person's tasks nearest
// deadline first; empty when the meeting has no formed task.
QString tasksHtml(const TranscriptPath& txt, const QDate& today);

// "late", "soon" or "ok" for a task due on `due` in the state given.
QString dueClass(const QDate& due, const QString& state, const QDate& today);

}  // namespace nork
