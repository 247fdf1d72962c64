#pragma once

// Due dates and vague phrases in free Ukrainian text. "today" and "now" are
// parameters so that a caller (or a test) can fix the clock; they default to
// the present moment.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

namespace nork {

struct MeetItem;

// The first date found anywhere in the text, as a calendar day. A date without
// a year falls in today's year; a day past the end of its month rolls over
// into the next month. No relative words ("завтра" reads as nothing).
std::optional<QDate> parseDue(const QString& text, const QDate& today = QDate::currentDate());

// True for "(?)" or one of the stems of "not determined / not named / unknown…".
bool isGap(const QString& text);

// The assignee is blank (spaces and tabs) or vague.
bool unclearWho(const MeetItem& item);
// No day can be read from the due.
bool unclearDue(const MeetItem& item, const QDate& today = QDate::currentDate());

// now + 86,400 seconds as "dd.MM.yyyy": tomorrow, bar a clock change.
QString defaultDue(const QDateTime& now = QDateTime::currentDateTime());
// "dd.MM.yyyy"
QString dueText(const QDate& day);
// The text with spaces and tabs trimmed; "" when absent.
QString orWho(const std::optional<QString>& text);
// The day read from the text as "dd.MM.yyyy", or "" when none is read.
QString orDue(const std::optional<QString>& text, const QDate& today = QDate::currentDate());
// "dd.MM.yyyy HH:mm", local time; the stamp of history and comment lines.
QString stampNow(const QDateTime& now = QDateTime::currentDateTime());
// The day read as "dd.MM.yyyy", else the text unchanged.
QString dueShown(const QString& text, const QDate& today = QDate::currentDate());
// A readable due before today; a due of today is not overdue.
bool overdue(const QString& text, const QDate& today = QDate::currentDate());

}  // namespace nork
