#pragma once

// The due date of one item, shown as a small coloured label that opens a
// calendar. Saving goes through Model::updateItem with its history line; in
// the remote workspace a linked task's change follows to the hub.

#include <QColor>
#include <QDate>
#include <QPointer>
#include <QString>

#include "core/meeting_id.h"
#include "tasks/meet_item.h"
#include "ui/board/field_label.h"

class QCalendarWidget;

namespace nork {

class Model;
class Popover;

// The label's text: the day as "dd.MM.yyyy" when the due reads, else the due
// as written; "＋ Дата" / "＋ Термін" when there is none; the long form puts
// "Термін: " before a date.
QString dueLabel(const MeetItem& item, bool isShort, const QDate& today = QDate::currentDate());
// Red for an overdue open item and for a task whose due does not read; else
// grey-blue for a due and navy for none.
QColor dueColor(const MeetItem& item, const QDate& today = QDate::currentDate());

class DueField : public FieldLabel {
 public:
  DueField(Model& m, const TranscriptPath& t, const MeetItem& item, bool isShort, QWidget* parent = nullptr);

  void set(const MeetItem& item);
  const MeetItem& item() const { return item_; }

  // Opens the calendar on the item's day, or on today when none reads.
  void openCalendar();
  bool isOpen() const;
  QDate day() const { return day_; }
  void setDay(const QDate& day);
  Popover* popover() const { return popover_; }

  // "Зберегти" writes the chosen day, "Прибрати" the empty text; both close.
  void saveDay();
  void removeDue();
  void save(const QString& text);

 private:
  Model& m_;
  TranscriptPath t_;
  MeetItem item_;
  bool short_;
  QDate day_ = QDate::currentDate();
  QPointer<Popover> popover_;
  QPointer<QCalendarWidget> calendar_;
};

}  // namespace nork
