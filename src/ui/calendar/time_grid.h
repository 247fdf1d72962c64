#pragma once

// The week and day view of the calendar: a head per day with the entries that
// have no time of day (deadlines, discussion items), under it the hours 7:00
// to 21:00 with the meetings and planned meetings placed by their start, a
// line at the present minute in today's column, and every empty hour a way to
// create something at that hour. It keeps nothing between builds.

#include <QAbstractButton>
#include <QDate>
#include <QList>
#include <QRectF>
#include <QWidget>
#include <utility>

#include "ui/calendar/calendar_parts.h"

namespace nork {

class Model;
class CalendarLine;

// Where the blocks of a day's timed entries (id, start minute) stand in a
// column of the given width: an hour high, sharing the width with the entries
// that start less than an hour away.
QList<QRectF> calendarBlockFrames(const QList<std::pair<QString, qint64>>& timed, double width);

// The face of a meeting or a planned meeting in the hour grid.
class CalendarBlock : public QAbstractButton {
 public:
  CalendarBlock(Model& m, calendar::Entry entry, const CalendarHooks& hooks, QWidget* parent);
  const calendar::Entry& entry() const { return entry_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  calendar::Entry entry_;
  QString name_;
  QString time_;
};

// One hour of one day: a click opens the create form at that hour.
class CalendarHourSlot : public QAbstractButton {
 public:
  CalendarHourSlot(int hour, bool today, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool today_;
};

class CalendarDayColumn : public QWidget {
 public:
  // `now` is the minute of the day for the line in today's column, none elsewhere.
  CalendarDayColumn(Model& m, const QString& key, const QList<calendar::Entry>& entries, bool today,
                    std::optional<int> now, const CalendarHooks& hooks, QWidget* parent);

  const QList<CalendarHourSlot*>& slots() const { return slots_; }
  const QList<CalendarBlock*>& blocks() const { return blocks_; }
  // The present minute's line; none outside today or before 7:00.
  QWidget* nowLine() const { return now_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QList<CalendarHourSlot*> slots_;
  QList<CalendarBlock*> blocks_;
  QList<std::pair<QString, qint64>> timed_;
  QWidget* now_ = nullptr;
  std::optional<int> nowMinute_;
};

class CalendarTimeGrid : public QWidget {
 public:
  CalendarTimeGrid(Model& m, const QList<QDate>& days, const calendar::Days& byDay, const QString& todayKey,
                   int nowMinute, const CalendarHooks& hooks, QWidget* parent = nullptr);

  struct Head {
    QWidget* box;
    QAbstractButton* plus;
    QList<CalendarLine*> lines;
    QString more;  // "ще N", or empty
  };
  const QList<Head>& heads() const { return heads_; }
  const QList<CalendarDayColumn*>& columns() const { return columns_; }

 private:
  QList<Head> heads_;
  QList<CalendarDayColumn*> columns_;
};

}  // namespace nork
