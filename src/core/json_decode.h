#pragma once

// Strict reading of stored JSON: a store decodes into its record type or not at
// all. A required key must be present, not null and of its type; an optional key
// may be absent or null. One miss anywhere fails the whole document.

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <type_traits>

#include "core/stored_files.h"

namespace nork {

// The root of one JSON object or array, nothing before or after it.
std::optional<QJsonValue> parseJson(const QByteArray& bytes);

// Whether `stored` holds the very JSON that `written` holds: the same values,
// whatever the order of keys, the spacing or the spelling of numbers, and no
// key given twice in one object (a rewrite would keep only one of them).
bool sameJson(const QByteArray& stored, const QByteArray& written);

std::optional<QString> asText(const QJsonValue& v);
std::optional<bool> asFlag(const QJsonValue& v);
std::optional<double> asNumber(const QJsonValue& v);
// Integers accept any JSON number with no fraction that fits the type: 5 and
// 5.0 and 5e0 read as 5; 5.5, -1 (unsigned) or 2^32 (32-bit) fail.
std::optional<qint64> asInteger(const QJsonValue& v);
std::optional<quint32> asUInt32(const QJsonValue& v);
// Seconds since 2001-01-01 00:00:00 UTC.
std::optional<QDateTime> asDate(const QJsonValue& v);
std::optional<QStringList> asTexts(const QJsonValue& v);
std::optional<QMap<QString, QString>> asTextMap(const QJsonValue& v);

template <typename Decode>
using DecodedType = typename std::invoke_result_t<Decode, const QJsonValue&>::value_type;

template <typename Decode>
std::optional<QList<DecodedType<Decode>>> asListOf(const QJsonValue& v, Decode decode) {
  if (!v.isArray()) return std::nullopt;
  QList<DecodedType<Decode>> out;
  const QJsonArray array = v.toArray();
  out.reserve(array.size());
  for (const QJsonValue& element : array) {
    auto one = decode(element);
    if (!one) return std::nullopt;
    out.append(std::move(*one));
  }
  return out;
}

template <typename Decode>
std::optional<QMap<QString, DecodedType<Decode>>> asMapOf(const QJsonValue& v, Decode decode) {
  if (!v.isObject()) return std::nullopt;
  QMap<QString, DecodedType<Decode>> out;
  const QJsonObject obj = v.toObject();
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    auto one = decode(it.value());
    if (!one) return std::nullopt;
    out.insert(it.key(), std::move(*one));
  }
  return out;
}

// The bytes as one JSON array whose every element decodes; none otherwise.
template <typename Decode>
std::optional<QList<DecodedType<Decode>>> decodeJsonList(const QByteArray& bytes, Decode decode) {
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return asListOf(*root, decode);
}

// Reads the keys of one object and remembers whether every read succeeded.
class JsonFields {
 public:
  explicit JsonFields(const QJsonObject& obj) : obj_(obj) {}

  // A required key; on a miss the result is a default value and ok() turns false.
  template <typename Decode>
  DecodedType<Decode> need(const char* key, Decode decode) {
    const QJsonValue v = obj_.value(QLatin1String(key));
    if (auto one = decode(v)) return std::move(*one);
    ok_ = false;
    return {};
  }

  // An optional key: absent or null gives none; any other value must decode.
  template <typename Decode>
  std::optional<DecodedType<Decode>> maybe(const char* key, Decode decode) {
    const QJsonValue v = obj_.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    auto one = decode(v);
    if (!one) ok_ = false;
    return one;
  }

  bool has(const char* key) const {
    const QJsonValue v = obj_.value(QLatin1String(key));
    return !v.isUndefined() && !v.isNull();
  }

  bool ok() const { return ok_; }

 private:
  QJsonObject obj_;
  bool ok_ = true;
};

// A store read whole at start: a missing, unreadable, undecodable or oversized
// file (or one that is not a regular file) gives the empty value and is left
// as it is.
template <typename Decode>
auto loadStore(const QString& path, qint64 cap, Decode decode) ->
    typename std::invoke_result_t<Decode, const QByteArray&>::value_type {
  const auto bytes = readBytes(path, cap);
  if (!bytes) return {};
  auto value = decode(*bytes);
  if (!value) return {};
  return std::move(*value);
}

}  // namespace nork
