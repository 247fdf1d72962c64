/*
 * Finds a due date in free text and judges whether a person or a due is clear. parseDue tries
 * three patterns in turn, year first, day first, then day with a month word, and the other due
 * functions build on its answer. Text is normalised to "dd.MM.yyyy" by orDue and dueShown, which
 * differ in what they give when no day is read.
 */
#include "tasks/parse_due.h"

#include <QLocale>
#include <QRegularExpression>
#include <array>

#include "core/blanks.h"
#include "tasks/meet_item.h"

namespace nork {

namespace {

// Unicode-aware like the stored texts: \d, \b and \s see every script, and a
// digit outside 0-9 then fails the number conversion below.
QRegularExpression unicodePattern(const char* pattern) {
  return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::UseUnicodePropertiesOption);
}

// Tried before dayFirst, which would find "25-03-07" inside "2025-03-07" and read it as 25 March
// 2007.
const QRegularExpression& yearFirst() {
  static const QRegularExpression re = unicodePattern(R"(\b(\d{4})[./-](\d{1,2})[./-](\d{1,2})\b)");
  return re;
}

const QRegularExpression& dayFirst() {
  static const QRegularExpression re = unicodePattern(R"((\d{1,2})[ ./-]+(\d{1,2})(?:[ ./-]+(\d{2,4}))?)");
  return re;
}

const QRegularExpression& dayAndWord() {
  static const QRegularExpression re = unicodePattern(R"((\d{1,2})\s+(\p{L}+))");
  return re;
}

// Month stems in month order; each covers the nominative and the genitive.
const std::array<QString, 12>& monthStems() {
  static const std::array<QString, 12> stems{"січ", "лют",  "берез", "квіт", "трав",   "черв",
                                             "лип", "серп", "верес", "жовт", "листоп", "груд"};
  return stems;
}

// Kept in lower case because isGap lowers the text first. A stem covers its endings: "не визначен"
// also finds "не визначено".
const std::array<QString, 8>& vagueStems() {
  static const std::array<QString, 8> stems{"не визначен", "не вказан", "не назван",    "не зрозуміл",
                                            "незрозуміл",  "невідом",   "не розпізнан", "не прозвучал"};
  return stems;
}

// Plain decimal conversion: ASCII digits only.
std::optional<int> number(QStringView s) {
  // Nine digits at most keep n within an int: 999,999,999 still fits.
  if (s.isEmpty() || s.size() > 9) return std::nullopt;
  int n = 0;
  for (QChar c : s) {
    if (c < u'0' || c > u'9') return std::nullopt;
    n = n * 10 + (c.unicode() - u'0');
  }
  return n;
}

// A lenient calendar: the day is counted from the first of the month.
std::optional<QDate> makeDay(int year, int month, int day) {
  const QDate first(year, month, 1);
  if (!first.isValid()) return std::nullopt;
  // A day past the month's end rolls over: 31.02.2025 is 1 February plus 30 days, so 3 March.
  const QDate d = first.addDays(day - 1);
  if (!d.isValid()) return std::nullopt;
  return d;
}

QString fixed(const QDateTime& when, const char* pattern) {
  return QLocale::c().toString(when.toLocalTime(), QString::fromLatin1(pattern));
}

}  // namespace

std::optional<QDate> parseDue(const QString& text, const QDate& today) {
  // Year first: once it matches, its verdict stands.
  if (const auto m = yearFirst().match(text); m.hasMatch()) {
    const auto year = number(m.capturedView(1));
    const auto month = number(m.capturedView(2));
    const auto day = number(m.capturedView(3));
    if (year && month && day) {
      if (*day >= 1 && *day <= 31 && *month >= 1 && *month <= 12) return makeDay(*year, *month, *day);
      // Ends the search, so that no later pattern picks a date out of pieces of a bad one such as
      // "2025-13-01".
      return std::nullopt;
    }
  }

  // Day first, the year optional.
  if (const auto m = dayFirst().match(text); m.hasMatch()) {
    const auto day = number(m.capturedView(1));
    const auto month = number(m.capturedView(2));
    int year = today.year();
    if (m.hasCaptured(3)) {
      // A year below 100 counts from 2000, so "25" is 2025; one that does not convert leaves
      // today's year.
      if (const auto y = number(m.capturedView(3))) year = *y < 100 ? 2000 + *y : *y;
    }
    // A pair out of range is passed over, not refused: in "14 30 5 травня" month 30 fails and the
    // word pattern then reads 5 May.
    if (day && month && *day >= 1 && *day <= 31 && *month >= 1 && *month <= 12) {
      if (const auto d = makeDay(year, *month, *day)) return d;
    }
  }

  // Day and month word; a year after the word is not read.
  const auto m = dayAndWord().match(text);
  // The first number with a word after it decides: "3 дні до 5 травня" stops at "3 дні" and gives
  // none.
  if (!m.hasMatch()) return std::nullopt;
  const auto day = number(m.capturedView(1));
  if (!day) return std::nullopt;
  const QString word = m.captured(2).toLower();
  int month = 0;
  // The stem's place gives the month: "травня" starts with the stem at index 4, so it is 5.
  for (int i = 0; i < 12 && month == 0; ++i)
    if (word.startsWith(monthStems()[i])) month = i + 1;
  if (month == 0 || *day < 1 || *day > 31) return std::nullopt;
  return makeDay(today.year(), month, *day);
}

bool isGap(const QString& text) {
  if (text.contains(QStringLiteral("(?)"))) return true;
  const QString lower = text.toLower();
  for (const QString& stem : vagueStems())
    if (lower.contains(stem)) return true;
  return false;
}

bool unclearWho(const MeetItem& item) {
  return trimBlanks(item.who).isEmpty() || isGap(item.who);
}

bool unclearDue(const MeetItem& item, const QDate& today) {
  return !parseDue(item.due, today);
}

QString defaultDue(const QDateTime& now) {
  return fixed(now.addSecs(86400), "dd.MM.yyyy");
}

QString dueText(const QDate& day) {
  return QLocale::c().toString(day, QStringLiteral("dd.MM.yyyy"));
}

QString orWho(const std::optional<QString>& text) {
  return trimBlanks(text.value_or(QString()));
}

// Unreadable text becomes "" here, whereas dueShown keeps it for display.
QString orDue(const std::optional<QString>& text, const QDate& today) {
  const auto day = parseDue(text.value_or(QString()), today);
  return day ? dueText(*day) : QString();
}

QString stampNow(const QDateTime& now) {
  return fixed(now, "dd.MM.yyyy HH:mm");
}

QString dueShown(const QString& text, const QDate& today) {
  const auto day = parseDue(text, today);
  return day ? dueText(*day) : text;
}

// Text without a readable day is not overdue. Rollover counts too: "31.02.2025" is overdue from 4
// March.
bool overdue(const QString& text, const QDate& today) {
  const auto day = parseDue(text, today);
  return day && *day < today;
}

}  // namespace nork
