/*
 * Turns a dotted version text into a list of numbers and compares two such lists place by place,
 * so 1.10 is newer than 1.9.
 */
#include "updater/version.h"

#include <QStringList>
#include <algorithm>

namespace nork {

const QString norkVersion = QStringLiteral(NORK_VERSION);

namespace {

// An optional sign, then ASCII digits only; anything else reads as 0.
qint64 piece(const QString& text) {
  qsizetype at = 0;
  if (text.startsWith(u'+') || text.startsWith(u'-')) at = 1;
  if (at == text.size()) return 0;
  for (qsizetype i = at; i < text.size(); ++i)
    if (text.at(i) < u'0' || text.at(i) > u'9') return 0;
  bool ok = false;
  const qint64 value = text.toLongLong(&ok);
  // Digits beyond the 64-bit range fail the conversion and count as 0.
  return ok ? value : 0;
}

}  // namespace

QList<qint64> norkVerT(const QString& version) {
  QList<qint64> out;
  for (const QString& p : version.split(u'.', Qt::SkipEmptyParts)) out << piece(p);
  return out;
}

bool norkNewer(const QString& a, const QString& than) {
  const QList<qint64> x = norkVerT(a);
  const QList<qint64> y = norkVerT(than);
  const qsizetype n = std::max(x.size(), y.size());
  for (qsizetype i = 0; i < n; ++i) {
    const qint64 l = i < x.size() ? x.at(i) : 0;
    const qint64 r = i < y.size() ? y.at(i) : 0;
    // The first differing place decides; 1.2 against 1.2.0 finds none, so neither is newer.
    if (l != r) return l > r;
  }
  return false;
}

}  // namespace nork
