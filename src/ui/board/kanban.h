#pragma once

// The kanban mode of the all-tasks board: one column per task state with its
// tasks as cards. A card opens the task's card when clicked and can be
// dragged onto another column, which sets the task to that column's state. A
// drop is taken only from this program: the drag carries the task under a
// type of its own (with its meeting), beside the id as plain text.

#include <QListView>
#include <QStyledItemDelegate>
#include <QWidget>
#include <optional>

#include "core/meeting_id.h"
#include "tasks/item_queries.h"
#include "ui/kit/keyed_list_model.h"

class QLabel;
class QMimeData;

namespace nork {

class ElidedLabel;
class InHub;
class Model;
class PickBox;

// The drag's own type: {"t": meeting, "id": task id} as JSON.
inline constexpr const char* taskMimeType = "application/x-nork-task";
QMimeData* taskMime(const ItemAt& row);
// The meeting and id a drag carries; none without the own type.
std::optional<ItemAt> taskFromMime(const QMimeData* mime);

// The row a dropped task stands for among `rows`: the first with its id and,
// when the drag names a meeting, in that meeting.
std::optional<ItemAt> dropTarget(const QList<ItemAt>& rows, const QString& t, const QString& id);

// One task as a card: title, pick box with assignee and due, meeting and the
// hub mark.
class KanbanCard : public QWidget {
 public:
  KanbanCard(Model& m, const ItemAt& row, QWidget* parent = nullptr);
  void set(const ItemAt& row);
  const ItemAt& row() const { return row_; }
  PickBox* pickBox() const { return pick_; }
  QLabel* dueLabel() const { return due_; }
  ElidedLabel* whoLabel() const { return who_; }
  ElidedLabel* meetingLabel() const { return meeting_; }
  InHub* inHub() const { return inHub_; }

  static constexpr int pad = 9;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Model& m_;
  ItemAt row_;
  QLabel* title_;
  PickBox* pick_;
  ElidedLabel* who_;
  QLabel* due_;
  ElidedLabel* meeting_;
  InHub* inHub_;
};

struct KanbanLine {
  QString key;  // meeting and id
  ItemAt row;
  bool operator==(const KanbanLine& other) const { return key == other.key && row.item == other.row.item; }
};

class KanbanModel : public KeyedListModel<KanbanLine> {
 public:
  using KeyedListModel<KanbanLine>::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
};

// Paints each card from one card kept out of sight.
class KanbanDelegate : public QStyledItemDelegate {
 public:
  KanbanDelegate(Model& m, const KanbanModel& lines, QAbstractItemView& view);
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // The card stamped with the line at `width`, laid out.
  KanbanCard* stamp(const KanbanLine& line, int width) const;

  static constexpr int gap = 8;

 private:
  int cardHeight(const KanbanLine& line, int width) const;

  const KanbanModel& lines_;
  QAbstractItemView& view_;
  KanbanCard* card_;
  struct Height {
    KanbanLine line;
    int width = 0;
    int height = 0;
  };
  mutable QHash<QString, Height> heights_;
};

// A column's list of cards, which lays out its first cards as soon as they
// arrive: the next frame must not show the column empty while the view's own
// layout waits for a later turn of the event loop.
class KanbanCards : public QListView {
 public:
  using QListView::QListView;
  void layOutNow() { executeDelayedItemsLayout(); }
};

class KanbanColumn : public QWidget {
 public:
  // `all` gives the board's task rows, where a dropped task is looked up.
  KanbanColumn(Model& m, const QString& state, std::function<QList<ItemAt>()> all, QWidget* parent = nullptr);

  QString state() const { return state_; }
  void setRows(const QList<ItemAt>& rows);
  QListView* list() const { return list_; }
  KanbanModel* lines() const { return lines_; }
  QLabel* countLabel() const { return count_; }

  // Whether the column takes these data (the own type, from this program);
  // taking them sets the task to the column's state. Unknown ids change nothing.
  static bool acceptable(const QMimeData* mime, const QObject* source);
  void take(const QMimeData* mime);
  // A click on the card of `line` (at a point inside the card): the pick box,
  // else the task's card.
  void press(int line, const QPoint& inCard);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startDrag(int line);

  Model& m_;
  QString state_;
  std::function<QList<ItemAt>()> all_;
  QLabel* count_;
  KanbanCards* list_;
  KanbanModel* lines_;
  KanbanDelegate* delegate_;
  QPoint pressAt_;
  int pressLine_ = -1;
};

}  // namespace nork
