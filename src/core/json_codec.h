#pragma once

// Conventions shared by every JSON store and every name made from a date.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace nork {

// Compact JSON of an object or an array, as every store is written.
QByteArray compactJson(const QJsonValue& value);

// Stored dates are seconds since 2001-01-01 00:00:00 UTC.
double toRefSeconds(const QDateTime& when);
QDateTime fromRefSeconds(double seconds);

// A new random id in its canonical upper-case form.
QString newId();

// A date in local time with a fixed-locale pattern such as "yyyy-MM-dd HH-mm".
QString localStamp(const QDateTime& when, const QString& pattern);

// A list of records as one compact JSON array, each element its toJson().
template <typename T>
QByteArray encodeJsonList(const QList<T>& records) {
  QJsonArray array;
  for (const T& r : records) array.append(r.toJson());
  return compactJson(array);
}

// Optional fields are left out when absent.
template <typename T>
void putOptional(QJsonObject& obj, const QString& key, const std::optional<T>& value) {
  if (value) obj.insert(key, QJsonValue(*value));
}

}  // namespace nork
