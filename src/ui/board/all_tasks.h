#pragma once

// The all-tasks board: the head with the counts and "＋ Нова задача", the mode
// bar, the filter row (meeting menu and people), the merge bar, and the
// table, the kanban board, or the places of the calendar and the protocol.
// Mode, grouping and folds live in the model and the user's settings, the
// filters in the model. The items of all meetings are read off the main
// thread after every saved change; filtering and grouping work on that read.

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/latest_read.h"
#include "ui/board/task_form.h"
#include "ui/kit/popover.h"

#include "tasks/board_groups.h"
#include "ui/kit/next_turn.h"

class QAbstractButton;
class QLabel;
class QMenu;
class QStackedWidget;

namespace nork {

class BoardTable;
class CalendarView;
class KanbanColumn;
class MergeBar;
class Model;
class Pill;
class ProtocolView;

class AllTasks : public QWidget {
 public:
  explicit AllTasks(Model& m, QWidget* parent = nullptr);

  // Reads the items again (off the main thread) and redraws when they come.
  void reload();
  // Redraws from the items read last.
  void refresh();
  // Whether the items of the model's last change are in.
  bool loaded() const { return loaded_; }
  // Takes items read elsewhere as if they were read here (the benchmark's own read).
  void take(const QList<ItemAt>& items);

  const BoardLists& lists() const { return lists_; }
  QLabel* titleLabel() const { return title_; }
  QLabel* countsLabel() const { return counts_; }
  QAbstractButton* newTaskButton() const { return newTask_; }
  QList<Pill*> modePills() const { return modes_; }
  QList<Pill*> groupPills() const { return groupings_; }
  Pill* donePill() const { return done_; }
  Pill* everyonePill() const { return everyone_; }
  QList<Pill*> peoplePills() const { return people_; }
  QAbstractButton* meetingButton() const { return meeting_; }
  // The meeting menu as it reads now.
  QMenu* meetMenu();
  MergeBar* mergeBar() const { return mergeBar_; }
  QStackedWidget* content() const { return content_; }
  BoardTable* table() const { return table_; }
  QList<KanbanColumn*> columns() const { return columns_; }
  QWidget* calendarPlace() const { return calendar_; }
  CalendarView* calendarView() const { return calendarView_; }
  QWidget* protocolPlace() const { return protocol_; }
  // The protocol screen while the board is in its "proto" mode.
  ProtocolView* protocolView() const;

  // The new-task popover, built afresh at each opening.
  void openNewTask();
  Popover* newTaskPopover() const { return adding_; }
  TaskForm* taskForm() const { return form_; }

 private:
  void refreshPeople();

  Model& m_;
  QList<ItemAt> items_;
  BoardLists lists_;
  bool loaded_ = false;
  LatestRead<QList<ItemAt>> reading_;
  NextTurn soon_{this, [this] { refresh(); }};

  QLabel* title_;
  QLabel* counts_;
  QAbstractButton* newTask_;
  QList<Pill*> modes_;
  QWidget* groupBox_;
  QList<Pill*> groupings_;
  Pill* done_;
  QAbstractButton* meeting_;
  QMenu* menu_ = nullptr;
  Pill* everyone_;
  QWidget* peopleBox_;
  QList<Pill*> people_;
  QStringList shownPeople_;
  MergeBar* mergeBar_;
  QStackedWidget* content_;
  BoardTable* table_;
  QWidget* kanban_;
  QList<KanbanColumn*> columns_;
  QWidget* calendar_;
  CalendarView* calendarView_ = nullptr;
  QWidget* protocol_;
  QPointer<ProtocolView> protocolView_;
  QPointer<Popover> adding_;
  QPointer<TaskForm> form_;
};

}  // namespace nork
