/*
 * Turns the model's meetings, plans, discussion items and tasks into sorted day lists and marked
 * days, and does the date arithmetic for grids, titles and navigation. The model is first gathered
 * into a Sources value, so the grouping itself works on plain data and a given today. Navigation
 * goes the other way and writes the focus day, shown month, picked day and scope back to the
 * model. The shown month is expected to be its first day, as the grids count on from the date they
 * are given.
 */
#include "model/calendar_model.h"

#include <QLocale>
#include <QRegularExpression>
#include <algorithm>

#include "core/days.h"
#include "core/kinds.h"
#include "core/meeting_id.h"
#include "model/model.h"
#include "tasks/parse_due.h"

namespace nork::calendar {

namespace {

const QLocale& ukrainian() {
  static const QLocale locale(QLocale::Ukrainian, QLocale::Ukraine);
  return locale;
}

QList<ItemAt> tasksOf(const QList<ItemAt>& items) {
  QList<ItemAt> out;
  for (const ItemAt& at : items)
    if (at.item.kind == kind::task) out << at;
  return out;
}

// An absent list takes all tasks, while a given empty one stays empty and shows none.
Sources sourcesOf(const Model& m, std::optional<QList<ItemAt>> tasks) {
  return {m.items(), m.plans(), m.discuss(), tasks ? std::move(*tasks) : tasksOf(allItems(m.items()))};
}

QDate firstOfMonth(const QDate& day) {
  return QDate(day.year(), day.month(), 1);
}

// The blanks before the first day in a week that starts on Monday.
int leadingBlanks(const QDate& month) {
  // Thursday is 4 in Qt and leaves 3 blanks. An invalid date is 0 and would give -1, so both
  // callers test the month first.
  return month.dayOfWeek() - 1;
}

}  // namespace

// The leading letter keeps kinds apart whose remaining text could be equal. talk() needs no test
// at the end, being the last alternative of the variant; a new alternative must get its branch
// before it.
QString Entry::id() const {
  if (const MeetAt* m = meet()) return QStringLiteral("m") + m->t;
  if (const ItemAt* t = task()) return QStringLiteral("t") + t->t + t->item.id;
  if (const PlanMeet* p = plan()) return QStringLiteral("p") + p->id;
  return QStringLiteral("d") + QString::number(talk()->row);
}

// Compared as text, so the leading digit decides first: "009:30" comes before "010:00", and both
// before "1".
QString Entry::sortText() const {
  if (const MeetAt* m = meet()) return QStringLiteral("0") + m->time;
  if (const PlanMeet* p = plan()) return QStringLiteral("0") + p->time;
  return task() ? QStringLiteral("1") : QStringLiteral("2");
}

const QList<int>& hours() {
  static const QList<int> list = [] {
    QList<int> out;
    for (int h = 7; h <= 21; ++h) out << h;
    return out;
  }();
  return list;
}

// A stem "2026-02-24 14-30 Budget" has its time at places 11 to 15, "14-30", which becomes
// "14:30". Sixteen characters are the least that hold it.
std::optional<MeetAt> meetingAt(const QString& t) {
  const QString stem = stemOf(t);
  if (stem.size() < 16 || stem[4] != u'-') return std::nullopt;
  QString time = stem.mid(11, 5);
  time.replace(u'-', u':');
  return MeetAt{t, time};
}

// Entries are appended meetings first, then plans, discussion items and tasks. The stable sort
// keeps that order among equals, so a meeting stands above a plan of the same time, and tasks keep
// the order of the source.
Days byDay(const Sources& from, const std::optional<QString>& meet, const QDate& today) {
  Days out;
  for (const QString& t : from.meetings) {
    if (meet && *meet != t) continue;
    if (const std::optional<MeetAt> at = meetingAt(t)) out[stemOf(t).left(10)] << Entry{*at};
  }
  if (!meet) {
    for (const PlanMeet& plan : from.plans) out[plan.day] << Entry{plan};
    for (const Discuss& d : from.discuss) out[discussDay(d, today)] << Entry{d};
  }
  // A task whose due text gives no date lands on no day.
  for (const ItemAt& at : from.tasks)
    if (const std::optional<QDate> due = parseDue(at.item.due, today)) out[dayText(*due)] << Entry{at};
  for (QList<Entry>& list : out)
    std::stable_sort(list.begin(), list.end(),
                     [](const Entry& a, const Entry& b) { return a.sortText() < b.sortText(); });
  return out;
}

Days byDay(const Model& m, const std::optional<QList<ItemAt>>& tasks, const std::optional<QString>& meet) {
  return byDay(sourcesOf(m, tasks), meet, m.today());
}

QList<std::optional<QDate>> days(const QDate& month) {
  QList<std::optional<QDate>> cells;
  if (!month.isValid()) return cells;
  cells.fill(std::nullopt, leadingBlanks(month));
  for (int d = 0; d < month.daysInMonth(); ++d) cells << month.addDays(d);
  // February 2026 starts on a Sunday: 6 blanks and 28 days make 34 cells, so 1 blank is added. The
  // test matters for a full grid such as February 2027, 28 days from a Monday, which would
  // otherwise gain a row of 7 blanks.
  if (cells.size() % 7 != 0) cells.append(QList<std::optional<QDate>>(7 - cells.size() % 7));
  return cells;
}

QList<QDate> weekDays(const QDate& date) {
  // Wednesday, day 3, goes back 2 days; Sunday, day 7, goes back 6 and so closes its week.
  const QDate monday = date.addDays(1 - date.dayOfWeek());
  QList<QDate> out;
  for (int i = 0; i < 7; ++i) out << monday.addDays(i);
  return out;
}

QString capitalised(const QString& text) {
  if (text.isEmpty()) return text;
  return text.left(1).toUpper() + text.mid(1);
}

QString monthName(const QDate& month) {
  // Qt's "MMMM" is the genitive form ("лютого"); a title wants the stand-alone one.
  return capitalised(ukrainian().standaloneMonthName(month.month()) + u' ' +
                     QString::number(month.year()).rightJustified(4, u'0'));
}

// In a week across two months only the last day names its month: 26 January to 1 February 2026
// reads "26 – 1 лютого 2026".
QString heading(const QString& scope, const QDate& month, const QDate& date) {
  if (scope == QLatin1String("week")) {
    const QList<QDate> week = weekDays(date);
    return QString::number(week.first().day()) + QStringLiteral(" – ") +
           ukrainian().toString(week.last(), QStringLiteral("d MMMM yyyy"));
  }
  if (scope == QLatin1String("day"))
    return capitalised(ukrainian().toString(date, QStringLiteral("dddd, d MMMM")));
  return monthName(month);
}

// Any scope but "week" and "day" moves by months and leaves calDate alone. A move that gives an
// invalid date changes nothing.
void shift(Model& m, int n) {
  const QString scope = m.calScope();
  if (scope != QLatin1String("week") && scope != QLatin1String("day")) {
    const QDateTime moved = m.calMonth().addMonths(n);
    if (moved.isValid()) m.calMonth.set(moved);
    return;
  }
  const QDateTime moved = m.calDate().addDays(scope == QLatin1String("week") ? 7 * n : n);
  if (!moved.isValid()) return;
  m.calDate.set(moved);
  const QDateTime first = firstOfMonth(moved.date()).startOfDay();
  if (first.isValid()) m.calMonth.set(first);
}

// The focus is chosen only when leaving the month; going between week and day keeps calDate. The
// scope is set last because the test above needs the old one.
void switchScope(Model& m, const QString& scope) {
  if (m.calScope() == QLatin1String("month") && scope != QLatin1String("month")) {
    const std::optional<QDate> read = parseDay(m.calDay());
    const QDateTime picked = read ? read->startOfDay() : QDateTime(m.today(), QTime::currentTime());
    const QDate month = m.calMonth().date();
    const bool inMonth = picked.date().year() == month.year() && picked.date().month() == month.month();
    m.calDate.set(inMonth ? picked : m.calMonth());
  }
  m.calScope.set(scope);
}

void goToday(Model& m) {
  const QDate today = m.today();
  m.calMonth.set(firstOfMonth(today).startOfDay());
  m.calDate.set(QDateTime(today, QTime::currentTime()));
  m.calDay.set(QString());
}

// "9:05" gives 545 and "7::30" gives 450, while "10", "1:2:3" and "9:3x" leave one, three and one
// numbers and give 540. Signs count, so "-1:30" is -30 and callers may get a value outside the
// day.
qint64 mins(const QString& time) {
  static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
  QList<qint64> numbers;
  for (const QString& piece : time.split(u':', Qt::SkipEmptyParts)) {
    // toLongLong() alone would accept spaces around the digits; the pattern drops such a piece.
    if (!whole.match(piece).hasMatch()) continue;
    bool ok = false;
    const qint64 n = piece.toLongLong(&ok);
    if (ok) numbers << n;  // a number too long for 64 bits is no number
  }
  if (numbers.size() != 2) return 540;
  qint64 out = 0;
  if (__builtin_mul_overflow(numbers[0], qint64(60), &out) || __builtin_add_overflow(out, numbers[1], &out))
    return 540;
  return out;
}

// Differs from byDay() on two points: a stem of the bare date "2026-02-24" marks its day though it
// makes no entry there, and done tasks leave no mark though they are still listed.
QSet<QString> markedDays(const Sources& from, const QDate& today) {
  QSet<QString> out;
  for (const QString& t : from.meetings) {
    const QString stem = stemOf(t);
    if (stem.size() >= 10 && stem[4] == u'-') out << stem.left(10);
  }
  for (const PlanMeet& plan : from.plans) out << plan.day;
  for (const ItemAt& at : from.tasks) {
    if (at.item.state() == state::done) continue;
    if (const std::optional<QDate> due = parseDue(at.item.due, today)) out << dayText(*due);
  }
  return out;
}

QSet<QString> markedDays(const Model& m) {
  return markedDays(sourcesOf(m, std::nullopt), m.today());
}

// Unlike days(), the last week stays short: February 2026 gives 34 cells, not 35.
QList<std::optional<QDate>> miniCells(const QDate& month) {
  QList<std::optional<QDate>> cells;
  if (!month.isValid()) return cells;
  cells.fill(std::nullopt, leadingBlanks(month));
  for (int d = 0; d < month.daysInMonth(); ++d) cells << month.addDays(d);
  return cells;
}

}  // namespace nork::calendar
