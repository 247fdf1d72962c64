#pragma once

// The month view of the calendar: the weekday heads, then a cell per day of
// the month (blanks for the days of the neighbouring months), each with its
// number, a create button, its first four entries and a menu of the rest.

#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QWidget>

#include "ui/calendar/calendar_parts.h"

class QToolButton;

namespace nork {

class Model;
class CalendarLine;

// What the overflow menu of a day says for an entry.
QString calendarMenuText(const Model& m, const calendar::Entry& entry);

class CalendarDayCell : public QWidget {
 public:
  CalendarDayCell(Model& m, const QDate& day, const QList<calendar::Entry>& entries, const QString& todayKey,
                  const CalendarHooks& hooks, QWidget* parent);

  QString key() const { return key_; }
  bool today() const { return today_; }
  bool picked() const { return picked_; }
  bool weekend() const { return weekend_; }
  bool past() const { return past_; }
  QAbstractButton* plus() const { return plus_; }
  const QList<CalendarLine*>& lines() const { return lines_; }
  // The count in the head; empty under five entries.
  QString count() const { return count_; }
  // "ще N" with the rest of the entries; none under five entries.
  QToolButton* more() const { return more_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString key_;
  bool today_;
  bool picked_;
  bool weekend_;
  bool past_;
  QAbstractButton* plus_;
  QList<CalendarLine*> lines_;
  QString count_;
  QToolButton* more_ = nullptr;
};

class CalendarMonthGrid : public QWidget {
 public:
  CalendarMonthGrid(Model& m, const QDate& month, const calendar::Days& byDay, const QString& todayKey,
                    const CalendarHooks& hooks, QWidget* parent = nullptr);

  // The cells in grid order, none for a blank.
  const QList<CalendarDayCell*>& cells() const { return cells_; }
  CalendarDayCell* cell(const QString& key) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QList<CalendarDayCell*> cells_;
};

}  // namespace nork
