#pragma once

// Strict reading of stored records: a required key must be there with the
// right JSON type, an optional key may be missing or null, and a wrong type
// anywhere fails the whole record. Every reader returns false on a failure and
// leaves the target as it was.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace nork::strict {

bool reqString(const QJsonObject& o, const QString& key, QString& out);
bool reqBool(const QJsonObject& o, const QString& key, bool& out);
bool reqDouble(const QJsonObject& o, const QString& key, double& out);

bool optString(const QJsonObject& o, const QString& key, std::optional<QString>& out);
bool optBool(const QJsonObject& o, const QString& key, std::optional<bool>& out);
bool optDouble(const QJsonObject& o, const QString& key, std::optional<double>& out);
// A whole number: 12 and 12.0 are read, 12.5, "12" and numbers beyond the
// exact range of a double are not.
bool optInteger(const QJsonObject& o, const QString& key, std::optional<qint64>& out);
bool optStrings(const QJsonObject& o, const QString& key, std::optional<QStringList>& out);

// The bytes as one JSON array, each element decoded by `one`; none when the
// text is not JSON, not an array, or any element fails.
template <typename T, typename Decode>
std::optional<QList<T>> decodeArray(const QByteArray& bytes, Decode one);

std::optional<QJsonArray> parseArray(const QByteArray& bytes);

template <typename T, typename Decode>
std::optional<QList<T>> decodeArray(const QByteArray& bytes, Decode one) {
  const auto array = parseArray(bytes);
  if (!array) return std::nullopt;
  QList<T> out;
  out.reserve(array->size());
  for (const QJsonValue& v : *array) {
    if (!v.isObject()) return std::nullopt;
    std::optional<T> rec = one(v.toObject());
    if (!rec) return std::nullopt;
    out.append(std::move(*rec));
  }
  return out;
}

}  // namespace nork::strict
