/*
 * Holds the shared encodings for stored JSON, dates, ids and date stamps. toRefSeconds and
 * fromRefSeconds are inverses to the millisecond within the accepted range.
 */
#include "core/json_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QUuid>
#include <cmath>

namespace nork {

namespace {
// 2001-01-01T00:00:00Z in Unix seconds.
constexpr qint64 kReferenceEpoch = 978307200;
}  // namespace

QByteArray compactJson(const QJsonValue& value) {
  // A value that is neither array nor object falls through to toObject() and is written as {}.
  if (value.isArray()) return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
  return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

double toRefSeconds(const QDateTime& when) {
  // Subtracts in whole milliseconds before dividing: half a second past the reference date gives
  // 0.5, and earlier dates come out negative.
  return double(when.toMSecsSinceEpoch() - kReferenceEpoch * 1000) / 1000.0;
}

QDateTime fromRefSeconds(double seconds) {
  // Beyond any date a store can mean; also keeps the rounding in range.
  if (!std::isfinite(seconds) || std::abs(seconds) > 1e13) return {};
  return QDateTime::fromMSecsSinceEpoch(kReferenceEpoch * 1000 + qint64(std::llround(seconds * 1000.0)),
                                        Qt::UTC);
}

QString newId() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QString localStamp(const QDateTime& when, const QString& pattern) {
  return QLocale::c().toString(when.toLocalTime(), pattern);
}

}  // namespace nork
