#pragma once

// The items of one meeting: a banner while a task job runs, the items grouped
// by assignee under foldable heads, the merge bar, and a bottom bar that adds
// an item, rebuilds the items from the marks and generates more tasks. The
// view re-reads the items file on every saved change and tells its list only
// the rows that changed; folded groups have no item rows. The list draws its
// rows and opens a live head or card only over the row the pointer is on, a
// row whose card is busy or still in use (an open menu or popover, focus).

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"
#include "ui/kit/next_turn.h"
#include "ui/kit/popover.h"
#include "ui/meeting/task_list.h"

class QAbstractButton;
class QButtonGroup;
class QListView;
class QPlainTextEdit;
class QStackedWidget;

namespace nork {

class Action;
class FoldHead;
class ItemCard;
class LiveRows;
class MergeBar;
class Model;
class SmallSpinner;

class TasksView : public QWidget {
 public:
  TasksView(Model& m, const TranscriptPath& txt, QWidget* parent = nullptr);

  TranscriptPath transcript() const { return txt_; }

  // Brings everything up to date with the file and the model now; the model's
  // signals ask for it once per turn of the event loop.
  void refresh();

  // The add popover and forming a new item from it.
  void openAdd();
  void formNew();
  Popover* addPopover() const { return add_; }
  QPlainTextEdit* addText() const { return addText_; }
  QString addKind() const { return kind_; }
  void setAddKind(const QString& kind);

  // What is shown, for tests and snapshots.
  QWidget* banner() const { return banner_; }
  QListView* list() const { return list_; }
  TaskListModel* rows() const { return rows_; }
  QWidget* emptyState() const { return empty_; }
  bool showsList() const;
  MergeBar* mergeBar() const { return mergeBar_; }
  QAbstractButton* addButton() const { return addButton_; }
  SmallSpinner* addSpinner() const { return addSpinner_; }
  QAbstractButton* rebuildButton() const { return rebuild_; }
  QAbstractButton* moreButton() const { return more_; }
  QAbstractButton* generateButton() const { return generate_; }
  // The groups in display order, and the items shown under the open ones.
  QStringList groups() const;
  QList<MeetItem> shownItems() const;
  // The live head of a group or card of a shown item, opened over its row and
  // kept there; none when the list does not show it.
  FoldHead* head(const QString& group);
  ItemCard* card(const QString& id);

 private:
  void refreshBusy();

  Model& m_;
  TranscriptPath txt_;
  MeetingStem stem_;
  QString kind_;
  NextTurn soon_{this, [this] { refresh(); }};

  QWidget* banner_;
  QStackedWidget* body_;
  QListView* list_;
  TaskListModel* rows_;
  LiveRows* live_;
  QWidget* empty_;
  MergeBar* mergeBar_;
  QAbstractButton* addButton_;
  SmallSpinner* addSpinner_;
  QAbstractButton* rebuild_;
  QAbstractButton* more_;
  QAbstractButton* generate_;
  QPointer<Popover> add_;
  QPlainTextEdit* addText_ = nullptr;
  QButtonGroup* kinds_ = nullptr;
};

}  // namespace nork
