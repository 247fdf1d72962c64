#pragma once

// What the all-tasks board shows, worked out from its rows and its settings:
// the meeting filter in force, the people, the rows that pass, the counts of
// the head, and the sections of the table by due day or by meeting. Pure
// functions of their arguments; "today" and the meeting names come in from
// the caller, so they read no file and no clock.

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "tasks/item_queries.h"

namespace nork {

// A section of the table: `key` is its identity (and its fold key's tail).
struct BoardGroup {
  QString key;
  QString title;
  QList<ItemAt> rows;
};

// The modes of the board, as the settings keep the last one used.
namespace boardMode {
inline constexpr QLatin1String table{"table"};
inline constexpr QLatin1String kanban{"kanban"};
inline constexpr QLatin1String calendar{"calendar"};
inline constexpr QLatin1String proto{"proto"};
}  // namespace boardMode

// The board's settings as the model holds them.
struct BoardView {
  QString mode;  // one of boardMode or whatever was saved
  bool allDone = false;
  std::optional<QString> allWho;
  std::optional<QString> allMeet;
};

// The assignee label: `who`, or "Без відповідального" when it is empty.
QString assigneeLabel(const MeetItem& item);

// The filter in force: allMeet when it is the loose tasks or a listed meeting;
// a filter naming anything else acts as none.
std::optional<QString> meetFilter(const std::optional<QString>& allMeet, const QStringList& meetings,
                                  const QString& looseTasks);

// The row filter: done tasks leave only the table with "Виконані" off; a
// person filter keeps exactly that assignee label.
bool visibleRow(const ItemAt& row, const BoardView& view);

// The distinct assignee labels, in code-point order (not a locale's).
QStringList boardPeople(const QList<ItemAt>& rows);

// Sections by due day: "yyyy-MM-dd" keys ascending, "~" (no readable due) last.
QList<BoardGroup> dateGroups(const QList<ItemAt>& rows, const QDate& today);

// Sections by meeting: the loose tasks first, then the meetings by file stem
// descending (newest first), only those with rows. `name` gives a meeting's
// display name.
QList<BoardGroup> meetGroups(const QList<ItemAt>& rows, const QStringList& meetings,
                             const QString& looseTasks, const std::function<QString(const QString&)>& name);

// Everything the board derives from all items on a redraw.
struct BoardLists {
  QList<ItemAt> tasks;            // every task row, in the order of the items
  std::optional<QString> filter;  // the meeting filter in force
  QList<ItemAt> meetingRows;      // the tasks of the filter (all without one)
  QStringList people;             // of the meeting rows
  QList<ItemAt> shown;            // the meeting rows that pass the row filter
  int open = 0;                   // meeting rows not done
  int done = 0;
};
BoardLists boardLists(const QList<ItemAt>& items, const QStringList& meetings, const QString& looseTasks,
                      const BoardView& view);

// Open tasks per meeting among `tasks` (the loose tasks under looseTasks).
QHash<QString, int> openCounts(const QList<ItemAt>& tasks);

}  // namespace nork
