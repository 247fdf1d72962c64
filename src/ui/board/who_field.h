#pragma once

// The assignee of one item, shown as a small coloured label that opens a menu
// of people. Every choice goes through Model::updateItem with its history
// line; in the remote workspace a linked task's change follows to the hub.

#include <QColor>
#include <QString>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"
#include "ui/board/field_label.h"

class QMenu;

namespace nork {

class Model;

// The label's text: the assignee, or "＋ Призначити" / "＋ Відповідальний"
// when there is none; the long form puts "Відповідальний: " before a name.
QString whoText(const MeetItem& item, bool isShort);
// Red for a task with a blank or vague assignee, else grey-blue for a name
// and navy for none.
QColor whoColor(const MeetItem& item);

class WhoField : public FieldLabel {
 public:
  WhoField(Model& m, const TranscriptPath& t, const MeetItem& item, bool isShort, QWidget* parent = nullptr);

  // Shows another copy of the item; an open menu stays open.
  void set(const MeetItem& item);
  const MeetItem& item() const { return item_; }

  // The menu filled as it reads now: the meeting's participants, a divider,
  // the other known people, "Інший…" and, for an assignee, "Прибрати".
  QMenu* menu();

  // The edits the menu makes.
  void choose(const QString& name);
  void chooseOther();
  void clear();

 private:
  Model& m_;
  TranscriptPath t_;
  MeetItem item_;
  bool short_;
  QMenu* menu_ = nullptr;
};

}  // namespace nork
