/*
 * Converts days to and from one fixed text form, checking the shape by hand before Qt parses it.
 */
#include "core/days.h"

#include <QLocale>

namespace nork {

namespace {
const QString form = QStringLiteral("yyyy-MM-dd");
}

std::optional<QDate> parseDay(const QString& text) {
  if (text.size() != 10 || text[4] != u'-' || text[7] != u'-') return std::nullopt;
  for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < u'0' || text[i] > u'9') return std::nullopt;
  const QDate day = QDate::fromString(text, form);
  // "2023-02-30" has the right shape and gets this far, but is no real date.
  if (!day.isValid()) return std::nullopt;
  return day;
}

QString dayText(const QDate& day) {
  return QLocale::c().toString(day, form);
}

}  // namespace nork
