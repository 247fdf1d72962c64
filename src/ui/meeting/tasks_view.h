#pragma once

// The items of one meeting: a banner while a task job runs, the items grouped
// by assignee under foldable heads, the merge bar, and a bottom bar that adds
// an item, rebuilds the items from the marks and generates more tasks. The
// view re-reads the items file on every saved change and updates its cards in
// place, keyed by item id; folded groups build no cards.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"
#include "ui/kit/popover.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QStackedWidget;
class QVBoxLayout;

namespace nork {

class Action;
class FoldHead;
class ItemCard;
class MergeBar;
class Model;
class Popover;
class SmallSpinner;

// The group of an item: its assignee, or "Без відповідального" for none;
// canonically composed, so one name spelt two ways is one group.
QString groupName(const MeetItem& item);
// The groups of the items, each once, in code-point order (not a locale's).
QStringList groupOrder(const QList<MeetItem>& items);
// "who" + stem + group: the same assignee folds apart in each meeting.
QString foldKey(const MeetingStem& stem, const QString& group);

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
  QWidget* list() const { return scroll_; }
  QWidget* emptyState() const { return empty_; }
  bool showsList() const;
  MergeBar* mergeBar() const { return mergeBar_; }
  QAbstractButton* addButton() const { return addButton_; }
  SmallSpinner* addSpinner() const { return addSpinner_; }
  QAbstractButton* rebuildButton() const { return rebuild_; }
  QAbstractButton* moreButton() const { return more_; }
  QAbstractButton* generateButton() const { return generate_; }
  // The group heads in display order.
  QList<FoldHead*> heads() const;
  ItemCard* card(const QString& id) const { return cards_.value(id); }
  QList<ItemCard*> cards() const;
  // How many cards were made since the view was built.
  int cardsMade() const { return made_; }

 private:
  struct Group {
    QWidget* box;
    QVBoxLayout* rows;
    FoldHead* head;
  };
  void schedule();
  void refreshBusy();
  Group& group(const QString& name);

  Model& m_;
  TranscriptPath txt_;
  MeetingStem stem_;
  QString kind_;
  bool scheduled_ = false;
  int made_ = 0;

  QWidget* banner_;
  QStackedWidget* body_;
  QWidget* scroll_;
  QWidget* groupsBox_;
  QVBoxLayout* groupRows_;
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

  QStringList order_;
  QHash<QString, Group> groups_;
  QHash<QString, ItemCard*> cards_;
};

}  // namespace nork
