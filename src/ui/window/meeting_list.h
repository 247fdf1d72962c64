#pragma once

// The sidebar's meeting list as one flat model: the imports still running,
// then each section's header, its day heads and, under an open day, its
// meetings. A refresh compares the new rows with the shown ones by key and
// tells the view only what changed, so a periodic check that changed nothing
// repaints nothing and the scroll position stays.

#include <QAbstractListModel>
#include <QHash>
#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

#include "library/library_records.h"

class QMenu;
class QTimer;

namespace nork {

class Model;

struct ListRow {
  enum Kind { pending, section, day, meeting };
  Kind kind = meeting;
  QString key;           // unique in the list: the fold key, the transcript path …
  QString text;          // title of the row
  QString detail;        // the when of a meeting, the count of a head, a pending row's stem
  QStringList meetings;  // of a day head: its meetings, counted as it is drawn
  bool open = false;
  bool on = false;  // the open meeting, unless the task board hides the selection

  // Of a meeting row.
  QString hubKind;     // the hub's kind of the filed meeting; empty shows none
  bool inHub = false;  // filed on the hub, in a workspace that marks it
  QString fileLine;    // the file-derived name, when a stored title stands above it
  QList<Tag> tags;     // its tags, most used first; the issues are counted as it is drawn
  // Of a pending row: what happens to it now.
  QString state;
  bool moving = false;  // its wheel turns

  bool operator==(const ListRow&) const = default;
};

// The rows the sidebar shows for the model as it is now.
QList<ListRow> listRows(Model& m);

class MeetingListModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { KindRole = Qt::UserRole + 1, KeyRole, DetailRole, BadRole, OpenRole, OnRole, IssuesRole };

  explicit MeetingListModel(QObject* parent = nullptr);

  // Replaces the rows: unchanged rows are left alone, changed ones get
  // dataChanged, and rows that came or went between an unchanged start and
  // end are removed and inserted there.
  void setRows(const QList<ListRow>& rows);
  // A day head's count of meetings with issues. Asked only for the heads in
  // sight: counting reads each meeting's files, far too slow for a whole
  // library on every refresh.
  void setBadCounter(std::function<int(const QStringList& meetings)> counter) { badOf_ = std::move(counter); }
  // A meeting row's issues, asked likewise as the row is drawn. A count that
  // differs from the one drawn before tells the view the row changed (its
  // tags, and so its height, may have).
  void setIssueCounter(std::function<int(const QString& meeting)> counter) { issuesOf_ = std::move(counter); }
  const QList<ListRow>& rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
  QStringList mimeTypes() const override;
  // A meeting row drags its transcript's file name, the key of the library's placements.
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

 private:
  int issuesOf(const ListRow& row) const;

  QList<ListRow> rows_;
  std::function<int(const QStringList&)> badOf_;
  std::function<int(const QString&)> issuesOf_;
  mutable QHash<QString, int> drawnIssues_;
};

// Draws the heads and both kinds of meeting row; a pending row's spinner
// turns while the list shows one.
class MeetingListDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setTurn(int degrees) { turn_ = degrees; }

 private:
  int turn_ = 0;
};

// As tall as its rows: the sidebar scrolls it together with the folders and
// tags above it, so the list itself never scrolls.
class MeetingList : public QListView {
  Q_OBJECT
 public:
  explicit MeetingList(Model& m, QWidget* parent = nullptr);
  MeetingListModel* rowsModel() const { return model_; }
  void refresh();
  // The menu of the row at `pos`: "Змінити назву", then the "Папки" and
  // "Теги" placement menus.
  // Empty for a head.
  void fillRowMenu(QMenu& menu, const QPoint& pos);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  // A meeting row pressed and moved is dragged by its own hand: the list
  // keeps no selection, which the view's own drag would need.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  // The wheel belongs to the sidebar's scrolling.
  void wheelEvent(QWheelEvent* event) override;
  // After each layout of the rows the list takes their height.
  void updateGeometries() override;
  // The open row's shadow falls on its neighbours: it is drawn under every
  // row, so a neighbour drawn again alone keeps it.
  void paintEvent(QPaintEvent* event) override;
  // The pending rows' spinner turns only while someone can see it.
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void activate(const QModelIndex& index);
  void spin();
  void keepSpinning();
  void dragRow(const QModelIndex& index);

  Model& m_;
  MeetingListModel* model_;
  MeetingListDelegate* delegate_;
  QTimer* spinner_;
  int turn_ = 0;
  QPersistentModelIndex pressed_;  // the row a drag would carry
  QPoint pressedAt_;
};

}  // namespace nork
