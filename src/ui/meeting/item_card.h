#pragma once

// One item of a meeting in its tasks block: the head row (tick box, kind
// badge, time, source, hub badge, attachment count, spinner, re-form and
// delete), the title that opens the task card, the detail, the problem and,
// for a formed item, the assignee, due and state editors. The card is kept
// while its item stays in the list and is brought up to date in place.

#include <QColor>
#include <QPointer>
#include <QWidget>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"
#include "ui/kit/popover.h"

class QAbstractButton;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace nork {

class DueField;
class InHub;
class Model;
class PickBox;
class SmallSpinner;
class StateMenu;
class WhoField;

// The card's accent by kind: navy for a task, amber for an important point,
// teal for anything else.
QColor itemAccent(const QString& kind);

class ItemCard : public QWidget {
 public:
  ItemCard(Model& m, const TranscriptPath& txt, const MeetItem& item, int attached,
           QWidget* parent = nullptr);

  // Shows another copy of the item and its attachment count; the popovers,
  // the hint and the editors stay.
  void set(const MeetItem& item, int attached);
  const MeetItem& item() const { return item_; }

  // Re-forms the item through the AI tool with the hint (blank included).
  void reform(const QString& hint);
  // The re-form popover, opened at "↻"; its hint survives closing it.
  void openRework();
  Popover* reworkPopover() const { return rework_; }
  QPlainTextEdit* hintField() const { return hint_; }

  PickBox* pickBox() const { return pick_; }
  QLabel* badge() const { return badge_; }
  QLabel* timeLabel() const { return time_; }
  QLabel* chatLabel() const { return chat_; }
  InHub* inHub() const { return inHub_; }
  QWidget* attachBox() const { return attach_; }
  QLabel* attachCount() const { return attachCount_; }
  SmallSpinner* spinner() const { return spinner_; }
  QAbstractButton* reworkButton() const { return reworkButton_; }
  QAbstractButton* deleteButton() const { return delete_; }
  QAbstractButton* titleButton() const { return title_; }
  QLabel* titleLabel() const { return titleText_; }
  QWidget* detail() const { return detail_; }
  QLabel* problemLabel() const { return problem_; }
  QWidget* fieldRow() const { return fields_; }
  WhoField* whoField() const { return who_; }
  DueField* dueField() const { return due_; }
  StateMenu* stateMenu() const { return state_; }

  // Follows Model.formingItems for this item's spinner.
  void refreshBusy();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showDetail();

  Model& m_;
  TranscriptPath txt_;
  MeetItem item_;
  QVBoxLayout* rows_;
  PickBox* pick_;
  QLabel* badge_;
  QLabel* time_;
  QLabel* chat_;
  InHub* inHub_;
  QWidget* attach_;
  QLabel* attachCount_;
  SmallSpinner* spinner_;
  QAbstractButton* reworkButton_;
  QAbstractButton* delete_;
  QAbstractButton* title_;
  QLabel* titleText_;
  QWidget* detail_ = nullptr;
  QString detailShown_;  // what the detail widget was built for
  QLabel* problem_;
  QWidget* fields_;
  WhoField* who_;
  DueField* due_;
  StateMenu* state_;
  QPointer<Popover> rework_;
  QPlainTextEdit* hint_ = nullptr;
};

}  // namespace nork
