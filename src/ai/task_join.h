#pragma once

// Bringing a meeting's task list down: which open tasks the AI thinks belong
// together, the one task it writes for a picked few, and the items file after
// those few become that one task. Values in, values out.

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "ai/descriptions.h"
#include "ai/join_draft.h"
#include "core/meeting_id.h"
#include "library/attachments.h"
#include "tasks/meet_item.h"

namespace nork {

// Formed tasks that are not done, in file order.
QList<MeetItem> openTasks(const QList<MeetItem>& items);

// The numbered open tasks and the question which of them to join.
AiRequest mergeRequest(const QList<MeetItem>& open);

// The reply's JSON as a list of lists of integers; none for anything else.
std::optional<QList<QList<qint64>>> parseMergeGroups(const QString& reply);

// Numbers outside the open tasks dropped, the rest turned into their ids
// (order and repeats kept); groups of fewer than two ids dropped.
QList<QStringList> mergeGroups(const QList<QList<qint64>>& groups, const QList<MeetItem>& open);

// The groups that share no id with `ids`.
QList<QStringList> withoutJoined(const QList<QStringList>& groups, const QStringList& ids);

// The items whose id is in `ids`, in file order.
QList<MeetItem> pickedOf(const QList<MeetItem>& items, const QStringList& ids);

// How many of them are already tasks on the hub.
int hubLinked(const QList<MeetItem>& items);

// The picked tasks and the request to write one task covering them all.
AiRequest joinRequest(const QList<MeetItem>& picked);

// The draft from the reply; none when it holds no object or no title. `today`
// dates the dues that carry no year.
std::optional<JoinDraft> joinDraftOf(const QString& reply, const TranscriptPath& t,
                                     const QList<MeetItem>& picked,
                                     const QDate& today = QDate::currentDate());

// The line that keeps a joined task's content in the survivor's `merged`.
QString mergedLine(const MeetItem& item);

// The task that stays: the first hub-linked of `joined` (else the first),
// rewritten from the draft, with the state, merged lines, problems, comments
// and history of all of them. `joined` holds at least one task.
MeetItem joinedTask(const QList<MeetItem>& joined, const JoinDraft& draft,
                    const QDateTime& now = QDateTime::currentDateTime());

// The items with the joined tasks gone and the survivor in its own place.
QList<MeetItem> replaceJoined(const QList<MeetItem>& items, const QStringList& joinedIds,
                              const MeetItem& survivor);

// Attachments of removed tasks handed to the survivor; true when one moved.
bool repointAttachments(QList<Attachment>& list, const QStringList& removedIds, const QString& survivorId);

}  // namespace nork
