/*
 * Turns a flat list of items into what the task board shows. boardLists settles the meeting
 * filter, narrows the items to tasks, then to that meeting's rows, then to those visibleRow lets
 * through, and counts done and open ones on the way. dateGroups and meetGroups split the rows they
 * are given into titled groups and keep the rows' order inside each. Nothing is kept between
 * calls; `today` and the view come in as arguments.
 */
#include "tasks/board_groups.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "core/days.h"
#include "core/kinds.h"
#include "core/meeting_id.h"
#include "library/day_groups.h"
#include "tasks/parse_due.h"

namespace nork {

namespace {

const QString kNoDueKey = QStringLiteral("~");

// Plain string order by Unicode scalar values; UTF-16 units would put a
// character beyond the basic plane before U+E000…U+FFFF.
bool codePointLess(const QString& a, const QString& b) {
  const auto ua = a.toUcs4();
  const auto ub = b.toUcs4();
  return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

}  // namespace

// The label is also what visibleRow compares with allWho, so the tasks without an assignee can be
// filtered like those of a person.
QString assigneeLabel(const MeetItem& item) {
  return item.who.isEmpty() ? QStringLiteral("Без відповідального") : item.who;
}

std::optional<QString> meetFilter(const std::optional<QString>& allMeet, const QStringList& meetings,
                                  const QString& looseTasks) {
  if (!allMeet) return std::nullopt;
  // A filter naming a meeting that is no longer in the list falls away, and the board then shows
  // the tasks of all meetings.
  if (*allMeet == looseTasks || meetings.contains(*allMeet)) return allMeet;
  return std::nullopt;
}

bool visibleRow(const ItemAt& row, const BoardView& view) {
  // Done tasks are hidden only in table mode, and only while allDone is off; other modes keep
  // them.
  if (!view.allDone && view.mode == boardMode::table && row.item.state() == state::done) return false;
  if (view.allWho && assigneeLabel(row.item) != *view.allWho) return false;
  return true;
}

QStringList boardPeople(const QList<ItemAt>& rows) {
  QSet<QString> seen;
  QStringList people;
  for (const ItemAt& row : rows) {
    const QString label = assigneeLabel(row.item);
    if (seen.contains(label)) continue;
    seen.insert(label);
    people << label;
  }
  std::sort(people.begin(), people.end(), codePointLess);
  return people;
}

QList<BoardGroup> dateGroups(const QList<ItemAt>& rows, const QDate& today) {
  QHash<QString, qsizetype> at;
  QHash<QString, QString> keyOf;  // many tasks share a due text; each is read once
  QList<BoardGroup> groups;
  for (const ItemAt& row : rows) {
    // Caching by the raw due text works because `today` stays the same for the whole call.
    // Different texts that mean the same day get the same key and so share a group.
    auto known = keyOf.constFind(row.item.due);
    if (known == keyOf.cend()) {
      const std::optional<QDate> day = parseDue(row.item.due, today);
      known = keyOf.insert(row.item.due, day ? dayText(*day) : kNoDueKey);
    }
    // Points into keyOf, which must not change before the last use of key in this round.
    const QString& key = *known;
    auto found = at.constFind(key);
    if (found == at.cend()) {
      // The index is taken before the append, so it is the place the new group is about to get.
      found = at.insert(key, groups.size());
      groups.append({key, key == kNoDueKey ? QStringLiteral("Без терміну") : dayLabel(key, today), {}});
    }
    groups[*found].rows.append(row);
  }
  // Plain string order: every day key starts with a digit, so "~" is last.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const BoardGroup& a, const BoardGroup& b) { return a.key < b.key; });
  return groups;
}

// Rows whose meeting is neither in `meetings` nor equal to looseTasks end up in no group, since
// only those candidates are walked.
QList<BoardGroup> meetGroups(const QList<ItemAt>& rows, const QStringList& meetings,
                             const QString& looseTasks, const std::function<QString(const QString&)>& name) {
  QHash<QString, QList<ItemAt>> byMeeting;
  for (const ItemAt& row : rows) byMeeting[row.t].append(row);
  if (byMeeting.isEmpty()) return {};

  struct Candidate {
    QString t;
    QString stem;
  };
  QList<Candidate> order;
  order.reserve(meetings.size());
  for (const QString& t : meetings)
    if (byMeeting.contains(t)) order.append({t, stemOf(t)});
  // The swapped operands give descending order by stem.
  std::stable_sort(order.begin(), order.end(),
                   [](const Candidate& a, const Candidate& b) { return b.stem < a.stem; });
  // Added after the sort, so the tasks without a meeting come first whatever their stem is.
  order.prepend({looseTasks, stemOf(looseTasks)});

  QList<BoardGroup> groups;
  QSet<QString> taken;
  for (const Candidate& c : order) {
    const auto found = byMeeting.constFind(c.t);
    // A meeting listed twice, or looseTasks also standing in `meetings`, would otherwise give two
    // groups with the same key and rows.
    if (found == byMeeting.cend() || taken.contains(c.t)) continue;
    taken.insert(c.t);
    QString title;
    if (c.t == looseTasks) {
      title = QStringLiteral("Без зустрічі");
    } else {
      title = name(c.t);
      // Only the first non-empty part of the comma-separated `when` goes into the title; an empty
      // `when` adds nothing.
      const QStringList when = rowParts(c.t).when.split(QLatin1Char(','), Qt::SkipEmptyParts);
      if (!when.isEmpty()) title += QStringLiteral(" · ") + when.first();
    }
    groups.append({QStringLiteral("m") + c.stem, title, *found});
  }
  return groups;
}

BoardLists boardLists(const QList<ItemAt>& items, const QStringList& meetings, const QString& looseTasks,
                      const BoardView& view) {
  BoardLists out;
  out.filter = meetFilter(view.allMeet, meetings, looseTasks);
  // The lists share their rows wherever one is the whole of another: a redraw
  // of thousands of tasks copies no row it does not drop.
  bool allTasks = true;
  for (const ItemAt& row : items) allTasks = allTasks && row.item.kind == kind::task;
  if (allTasks) {
    out.tasks = items;
  } else {
    out.tasks.reserve(items.size());
    for (const ItemAt& row : items)
      if (row.item.kind == kind::task) out.tasks.append(row);
  }
  if (!out.filter) {
    out.meetingRows = out.tasks;
  } else {
    for (const ItemAt& row : out.tasks)
      if (row.t == *out.filter) out.meetingRows.append(row);
  }
  // done and open count the meeting's rows before the view hides any. With 5 rows, 2 of them done,
  // in table mode with allDone off and no assignee filter, done is 2, open is 3, passing is 3, and
  // shown gets those 3 rows.
  qsizetype passing = 0;
  for (const ItemAt& row : out.meetingRows) {
    if (row.item.state() == state::done)
      ++out.done;
    else
      ++out.open;
    if (visibleRow(row, view)) ++passing;
  }
  if (passing == out.meetingRows.size()) {
    out.shown = out.meetingRows;
  } else {
    out.shown.reserve(passing);
    for (const ItemAt& row : out.meetingRows)
      if (visibleRow(row, view)) out.shown.append(row);
  }
  // Taken from meetingRows and not from shown, so filtering by one person does not remove the
  // others from the list.
  out.people = boardPeople(out.meetingRows);
  return out;
}

// Expects tasks only, as the kind is not checked here. A meeting with no open task has no entry at
// all, not a zero.
QHash<QString, int> openCounts(const QList<ItemAt>& tasks) {
  QHash<QString, int> counts;
  for (const ItemAt& row : tasks)
    if (row.item.state() != state::done) ++counts[row.t];
  return counts;
}

}  // namespace nork
