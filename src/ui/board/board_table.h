#pragma once

// The table of the all-tasks board: the column heads, a rule, and the rows
// under foldable section heads, or "Задач немає". The list draws its rows and
// opens a live row (or head) only where the pointer is or a row is in use, so
// a board of thousands of tasks costs one widget per row in use.

#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>

#include "core/settings.h"
#include "tasks/board_groups.h"
#include "ui/kit/keyed_list_model.h"

class QListView;
class QStackedWidget;

namespace nork {

class AllRow;
class FoldHead;
class LiveRows;
class Model;

// One line of the table: a section head or a task.
struct BoardLine {
  enum class Kind { head, task };
  Kind kind = Kind::task;
  QString key;    // a head's fold key, a task's meeting and id
  QString title;  // of a head
  int count = 0;  // of a head: its rows
  bool open = true;
  ItemAt row;  // of a task

  bool operator==(const BoardLine& other) const;
};

// The lines of the groups: each head with the fold key "task" + its key, then
// its rows while it is open.
QList<BoardLine> boardLines(const QList<BoardGroup>& groups, const TextSet& flipped);

class BoardLineModel : public KeyedListModel<BoardLine> {
 public:
  using KeyedListModel<BoardLine>::KeyedListModel;
  QVariant data(const QModelIndex& index, int role) const override;
};

class BoardLineDelegate : public QStyledItemDelegate {
 public:
  BoardLineDelegate(Model& m, const BoardLineModel& lines, QAbstractItemView& view);

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const override;

  // The gap above a section head.
  static constexpr int headTop = 6;

 private:
  QWidget* stamp(const BoardLine& line, int width) const;
  int contentHeight(const BoardLine& line, int width) const;
  QRect content(const QRect& rect, const BoardLine& line) const;

  Model& m_;
  const BoardLineModel& lines_;
  QAbstractItemView& view_;
  AllRow* row_;
  FoldHead* head_;
  struct Height {
    BoardLine line;
    int width = 0;
    int height = 0;
  };
  mutable QHash<QString, Height> heights_;
};

class BoardTable : public QWidget {
 public:
  explicit BoardTable(Model& m, QWidget* parent = nullptr);

  // Shows these groups; heads fold by the model's fold set.
  void setGroups(const QList<BoardGroup>& groups);

  QListView* list() const { return list_; }
  BoardLineModel* lines() const { return lines_; }
  QWidget* emptyState() const { return empty_; }
  bool showsList() const;
  // The live row of a shown task or head of a section, kept open; none when
  // the table does not show it.
  AllRow* row(const QString& t, const QString& id);
  FoldHead* head(const QString& groupKey);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Model& m_;
  QStackedWidget* body_;
  QListView* list_;
  BoardLineModel* lines_;
  LiveRows* live_;
  QWidget* empty_;
};

}  // namespace nork
