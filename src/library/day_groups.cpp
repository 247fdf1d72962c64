/*
 * Reads day, time and name out of meeting stems by position and builds the labels and keys for
 * grouping the list.
 */
#include "library/day_groups.h"

#include <QStringList>

#include "core/graphemes.h"
#include "core/meeting_id.h"

namespace nork {

namespace {
const QString kDash = QStringLiteral(" — ");
}

QString dayLabel(const QString& day, const QDate& today) {
  const QDate date = QDate::fromString(day, QStringLiteral("yyyy-MM-dd"));
  if (!date.isValid()) return day.isEmpty() ? QStringLiteral("Без дати") : day;
  if (date == today) return QStringLiteral("Сьогодні");
  if (date == today.addDays(-1)) return QStringLiteral("Вчора");
  return date.toString(QStringLiteral("dd.MM.yyyy"));
}

RowParts rowParts(const QString& transcript) {
  const QString stem = stemOf(transcript);
  const QStringList pieces = stem.split(kDash);
  // The date, a space and the time make 10 + 1 + 5 = 16 characters. Only this shape is tested, not
  // that they are digits.
  if (pieces.size() < 2 || graphemeCount(pieces[0]) != 16) return {stem, {}};

  const QStringList date = leftGraphemes(pieces[0], 10).split('-', Qt::SkipEmptyParts);
  if (date.size() != 3) return {stem, {}};
  const QString time = rightGraphemes(pieces[0], 5).replace('-', ':');
  // Joining the remaining pieces again keeps a name that contains the dash whole; "09-30" becomes
  // "09:30".
  return {pieces.mid(1).join(kDash), date[2] + "." + date[1] + "." + date[0] + ", " + time};
}

QString dayText(const QString& stem) {
  return leftGraphemes(stem, 10);
}

QString hubStateLabel(bool isKalyn, bool synced) {
  if (isKalyn) return synced ? QStringLiteral("На сервері") : QStringLiteral("Передається");
  return synced ? QStringLiteral("Внесено в НОРК") : QStringLiteral("Не внесено в НОРК");
}

QString dayGroupKey(bool isKalyn, bool synced, const QString& day) {
  // The visible label is part of the key, so rewording it orphans the fold states remembered under
  // the old text.
  return hubStateLabel(isKalyn, synced) + day;
}

}  // namespace nork
