#pragma once

// What the item jobs send the AI tool and how their replies become meeting
// items: items from the marks pressed during a recording, the task plan that
// links tasks to problems and adds new ones, and one item formed from a
// comment. Pure apart from the request builders, which read files.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "ai/descriptions.h"
#include "core/meeting_id.h"
#include "library/marks.h"
#include "tasks/ai_items.h"
#include "tasks/meet_item.h"

namespace nork {

// --- Items from marks ---

// One line per mark, numbered from 0: "n: <kind title> о <time>" and, for a
// task or question with a text, who it is for.
QString markLines(const QList<Mark>& marks);

// Reads the person's live notes and the timed text: off the main thread.
AiRequest marksRequest(const TranscriptPath& transcript, const QList<Mark>& marks,
                       const QStringList& participants);

// The item of each mark, in mark order: an existing mark item at the same time
// that is formed or linked to the hub is taken over whole; else the first reply
// for the mark when formed with a title; else an item that says nothing was
// found there.
QList<MeetItem> markItems(const QList<Mark>& marks, const QList<FormedItem>& replies,
                          const QList<MeetItem>& existing);

// The items that are not of marks, in order, then the new mark items.
QList<MeetItem> withMarkItems(const QList<MeetItem>& existing, const QList<MeetItem>& fresh);

// --- Task plan ---

// Formed tasks, in file order; the plan numbers them so.
QList<MeetItem> formedTasks(const QList<MeetItem>& items);

// Reads the timed text: off the main thread.
AiRequest planRequest(const TranscriptPath& transcript, const QStringList& problems,
                      const QList<MeetItem>& tasks, const QString& problemsText,
                      const QStringList& participants);

// Ties the problem to the item: as its problem when it has none, else into
// also unless the item already solves it.
void linkProblem(MeetItem& item, const QString& problemTitle);

// The plan's new tasks that have a title, in reply order, with the problem
// numbers that name a problem turned into titles.
QList<MeetItem> planTasks(const TaskPlan& plan, const QStringList& problems);

// --- One item from a comment ---

// The key a forming job holds while it runs: the re-formed item's id, else
// the problem, else the meeting.
QString formingKey(const TranscriptPath& transcript, const std::optional<MeetItem>& old,
                   const std::optional<QString>& problem);

// Reads the timed text: off the main thread.
AiRequest formRequest(const TranscriptPath& transcript, const QString& kind,
                      const std::optional<MeetItem>& old, const QString& hint,
                      const QStringList& participants);

// The item a counting reply makes (title present and not empty).
MeetItem formedItem(const FormedItem& reply, const QString& kind, const std::optional<MeetItem>& old,
                    const QString& source, const std::optional<QString>& problem);

// Puts the formed item into the list: in place of the item with its id,
// keeping that item's state, links and history (and its who and due when the
// new ones are empty), else at the end.
void placeFormed(QList<MeetItem>& items, const MeetItem& formed);

}  // namespace nork
