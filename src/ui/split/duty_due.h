#pragma once

// The deadline of one duty of the short description: a button with the
// deadline (or "＋ Дедлайн") that opens a calendar, and beside it "Завтра" or,
// once a deadline is set, "Прибрати". Every change rewrites the duty's line
// through Model::setDuty; the editor keeps only its calendar's state.

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "core/meeting_id.h"
#include "tasks/duties.h"
#include "ui/kit/popover.h"

class QCalendarWidget;

namespace nork {

class Model;
class TextButton;

// The day the calendar opens on: the duty's deadline when it reads, else the
// same moment tomorrow.
QDate dutyCalendarDay(const QString& due, const QDateTime& now = QDateTime::currentDateTime());

class DutyDue : public QWidget {
 public:
  DutyDue(Model& m, const TranscriptPath& txt, const Duty& duty, QWidget* parent = nullptr);

  // The duty as the description reads now; an open calendar stays open.
  void set(const Duty& duty);
  const Duty& duty() const { return duty_; }

  TextButton* deadlineButton() const { return deadline_; }
  TextButton* quickButton() const { return quick_; }

  void openCalendar();
  bool isOpen() const;
  QDate date() const { return date_; }
  void setDate(const QDate& date);
  Popover* popover() const { return popover_; }
  // "Поставити": the chosen day into the line, then the calendar closes.
  void put();

 private:
  void write(const QString& due);

  Model& m_;
  TranscriptPath txt_;
  Duty duty_;
  QDate date_;
  TextButton* deadline_;
  TextButton* quick_;
  QPointer<Popover> popover_;
  QPointer<QCalendarWidget> calendar_;
};

}  // namespace nork
