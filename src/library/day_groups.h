#pragma once

// The meeting list groups meetings by their hub state and their day. Stems made
// here begin "yyyy-MM-dd HH-mm — name"; these helpers read that convention.

#include <QDate>
#include <QString>

namespace nork {

// The heading of a day group: "Сьогодні", "Вчора", "dd.MM.yyyy", the text
// itself when it is not a date, or "Без дати" when it is empty.
QString dayLabel(const QString& day, const QDate& today = QDate::currentDate());

// A list row's name and its "dd.MM.yyyy, HH:mm"; a stem off the convention is
// all name and no date. Looks at the path only, never at the file.
struct RowParts {
  QString name;
  QString when;

  bool operator==(const RowParts&) const = default;
};
RowParts rowParts(const QString& transcript);

// The first 10 characters of a stem (the whole stem when shorter).
QString dayText(const QString& stem);

// The hub-state half of a day group's key.
QString hubStateLabel(bool isKalyn, bool synced);

// The key under which a day group's fold state is remembered: the hub-state
// label directly followed by the day text.
QString dayGroupKey(bool isKalyn, bool synced, const QString& day);

}  // namespace nork
