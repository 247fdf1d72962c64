#pragma once

// The list of a meeting's tasks block as a model and its delegate: the group
// heads by assignee and, under an open head, the group's items. The delegate
// draws a row with a card of the kit's look that it keeps out of sight for
// the purpose; a live card (or head) is opened over a row only where the
// person works with it, so a long list costs one widget per row in use, not
// one per item.

#include <QHash>
#include <QStyledItemDelegate>

#include "core/meeting_id.h"
#include "core/settings.h"
#include "tasks/meet_item.h"
#include "ui/kit/keyed_list_model.h"

class QAbstractItemView;

namespace nork {

class FoldHead;
class ItemCard;
class Model;

// The group of an item: its assignee, or "Без відповідального" for none;
// canonically composed, so one name spelt two ways is one group.
QString groupName(const MeetItem& item);
// The groups of the items, each once, in code-point order (not a locale's).
QStringList groupOrder(const QList<MeetItem>& items);
// "who" + stem + group: the same assignee folds apart in each meeting.
QString foldKey(const MeetingStem& stem, const QString& group);

struct TaskRow {
  enum class Kind { head, item };
  Kind kind = Kind::item;
  QString key;       // a head's fold key, an item's id
  QString group;     // the group's name
  int count = 0;     // of a head: its items
  bool open = true;  // of a head: unfolded
  MeetItem item;     // of an item
  int attached = 0;  // of an item: its attachments

  // A head is equal by what it shows; its `item` is unused.
  bool operator==(const TaskRow& other) const;
};

// The rows for the items: each group's head, then its items in file order
// while the group is open. An id that repeats shows once.
QList<TaskRow> taskRows(const QList<MeetItem>& items, const MeetingStem& stem, const TextSet& flipped,
                        const QHash<QString, int>& attached);

class TaskListModel : public KeyedListModel<TaskRow> {
 public:
  enum Role { KindRole = Qt::UserRole + 1, KeyRole };
  using KeyedListModel<TaskRow>::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
};

// Draws heads and cards in the tasks block's spacing, and makes the live
// head or card that opens over a row.
class TaskCardDelegate : public QStyledItemDelegate {
 public:
  // The out-of-sight head and card belong to `view`.
  TaskCardDelegate(Model& m, const TranscriptPath& txt, const TaskListModel& rows, QAbstractItemView& view);

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // The space around the rows: the sides, the top and bottom of the list,
  // and the gap under each row.
  static constexpr int side = 14;
  static constexpr int gap = 8;

 private:
  // The part of a row's rectangle its head or card takes.
  QRect content(const QRect& rect, int row) const;
  // The out-of-sight widget that draws `row` at `width`, brought up to date.
  QWidget* stamp(const TaskRow& row, int width) const;
  int contentHeight(const TaskRow& row, int width) const;

  Model& m_;
  TranscriptPath txt_;
  const TaskListModel& rows_;
  QAbstractItemView& view_;
  ItemCard* card_;
  FoldHead* head_;
  struct Height {
    TaskRow row;
    int width = 0;
    int height = 0;
  };
  mutable QHash<QString, Height> heights_;
};

}  // namespace nork
