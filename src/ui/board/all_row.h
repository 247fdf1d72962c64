#pragma once

// One row of the all-tasks table: the pick box, the title cell that opens the
// task's card, the assignee, the due date, the state and the meeting, which
// opens the meeting's overview. The widths match the table's column heads.

#include <QWidget>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"

class QAbstractButton;
class QLabel;

namespace nork {

class DueField;
class InHub;
class Model;
class PickBox;
class StateMenu;
class TextButton;
class WhoField;
class WrappedText;

class AllRow : public QWidget {
 public:
  AllRow(Model& m, const TranscriptPath& t, const MeetItem& item, QWidget* parent = nullptr);

  // Shows another task (or another copy of it) in place.
  void set(const TranscriptPath& t, const MeetItem& item);
  const MeetItem& item() const { return item_; }
  TranscriptPath transcript() const { return t_; }

  QAbstractButton* titleCell() const { return titleCell_; }
  QLabel* titleLabel() const { return title_; }
  WrappedText* detailText() const { return detail_; }
  InHub* inHub() const { return inHub_; }
  WhoField* whoField() const { return who_; }
  DueField* dueField() const { return due_; }
  StateMenu* stateMenu() const { return state_; }
  TextButton* meetingCell() const { return meeting_; }

  // The height the row needs at `width`, worked out from the fonts rather
  // than by laying the row out: a long table asks it of every row.
  int heightFor(const MeetItem& item, int width) const;

  // The column widths, shared with the table's heads.
  static constexpr int whoWidth = 130;
  static constexpr int dueWidth = 90;
  static constexpr int stateWidth = 100;
  static constexpr int meetingWidth = 150;
  static constexpr int spacing = 10;
  static constexpr int padX = 14;
  static constexpr int padY = 9;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void openMeeting();

  Model& m_;
  TranscriptPath t_;
  MeetItem item_;
  PickBox* pick_;
  QAbstractButton* titleCell_;
  QLabel* title_;
  QWidget* titleLine_;
  WrappedText* detail_;
  InHub* inHub_;
  WhoField* who_;
  DueField* due_;
  StateMenu* state_;
  TextButton* meeting_;
  mutable int fields_ = -1;
};

}  // namespace nork
