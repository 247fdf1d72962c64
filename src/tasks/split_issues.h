#pragma once

// What a meeting still lacks before its work counts as split into clear tasks,
// besides its problems without a task and its vague duties.

#include <QDate>
#include <QList>
#include <QStringList>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"

namespace nork {

// Open formed tasks whose assignee is vague or whose due cannot be read, in order.
QList<MeetItem> badTasks(const QList<MeetItem>& items, const QDate& today = QDate::currentDate());

// Speaker labels of the speaker-labelled text that name nobody ("Спікер 1",
// "Speaker 2" or a vague name), each once, in order of first appearance.
QStringList unnamedSpeakers(const TranscriptPath& t);

}  // namespace nork
