#pragma once

// What the calendar shows, worked out afresh from the model on every redraw:
// the entries of each day (recorded meetings, task deadlines, planned meetings
// and the hub's discussion items) and the date arithmetic of the month grid,
// the week, the titles and the moves back and forward. Weeks start on Monday;
// day keys are "yyyy-MM-dd" (dayText). The calendar views and the sidebar's
// small month all stand on these.

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

#include "hub/sync_records.h"
#include "tasks/discuss.h"
#include "tasks/item_queries.h"

namespace nork {

class Model;

namespace calendar {

// A recorded meeting and its start time as its file name gives it ("HH:mm").
struct MeetAt {
  QString t;
  QString time;
  bool operator==(const MeetAt&) const = default;
};

// One line of a calendar day.
struct Entry {
  std::variant<MeetAt, ItemAt, PlanMeet, Discuss> what;

  // "m"+path, "t"+path+item id, "p"+plan id, "d"+row.
  QString id() const;
  // Meetings and plans by time ("0"+time), then tasks ("1"), then discussion items ("2").
  QString sortText() const;

  const MeetAt* meet() const { return std::get_if<MeetAt>(&what); }
  const ItemAt* task() const { return std::get_if<ItemAt>(&what); }
  const PlanMeet* plan() const { return std::get_if<PlanMeet>(&what); }
  const Discuss* talk() const { return std::get_if<Discuss>(&what); }
};

// The slot whose create form is open: a whole day, or an hour ("HH:mm") of it.
struct CreateRef {
  QString day;
  std::optional<QString> time;
  bool operator==(const CreateRef&) const = default;
};

// The rows of the hour grid, 7:00 to 21:00, and the height of one.
const QList<int>& hours();
inline constexpr int rowH = 46;

using Days = QMap<QString, QList<Entry>>;

// Everything the calendar may show, as the model holds it.
struct Sources {
  QStringList meetings;  // transcript paths, in list order
  QList<PlanMeet> plans;
  QList<Discuss> discuss;
  QList<ItemAt> tasks;  // items of kind "task"
};

// The entries by day key. With `meet` set, only that recorded meeting is
// shown and no plans or discussion items; tasks are never filtered by it.
Days byDay(const Sources& from, const std::optional<QString>& meet, const QDate& today);
// The same from the model: `tasks` absent takes every task of every meeting.
Days byDay(const Model& m, const std::optional<QList<ItemAt>>& tasks, const std::optional<QString>& meet);

// The meeting's day key and start time from a stem "yyyy-MM-dd HH-mm…";
// none when the stem is shorter than 16 or its fifth character is no "-".
std::optional<MeetAt> meetingAt(const QString& t);

// The cells of the month grid of the month that begins on `month`: blanks
// (none) before the first day, every day, blanks to the end of the last week.
QList<std::optional<QDate>> days(const QDate& month);
// Monday to Sunday of the week that holds `date`.
QList<QDate> weekDays(const QDate& date);
// "Лютий 2026": the stand-alone month name and the year.
QString monthName(const QDate& month);
// The title line of a scope: "week" "29 – 4 лютого 2026", "day" "Субота, 24
// січня", anything else monthName.
QString heading(const QString& scope, const QDate& month, const QDate& date);
// Moves the calendar n weeks, days or months by the model's calScope; after a
// week or day move calMonth follows the focus day.
void shift(Model& m, int n);
// The scope switch: leaving the month for a week or a day focuses the picked
// day when it lies in the shown month, else the first of that month (today
// stands in for no picked day); then the scope is set.
void switchScope(Model& m, const QString& scope);
// "Сьогодні": the current month and day, no picked day.
void goToday(Model& m);
// Minutes since midnight of "H:mm"; 540 (9:00) unless exactly two whole
// numbers remain once empty pieces are dropped. No range check.
qint64 mins(const QString& time);

// The sidebar's small month: the days with a meeting (a stem of at least ten
// characters with "-" fifth), a plan or the deadline of a task not done.
QSet<QString> markedDays(const Sources& from, const QDate& today);
QSet<QString> markedDays(const Model& m);
// Its cells: blanks before the first day, then every day, no blanks after.
QList<std::optional<QDate>> miniCells(const QDate& month);

// The first letter upper case, the rest as it is.
QString capitalised(const QString& text);

}  // namespace calendar
}  // namespace nork
