/*
 * Reads single fields out of a JSON object under strict type rules, and whole arrays out of bytes.
 * Every field reader looks the value up, tests its type and only then writes to the target, which
 * is what keeps the target intact on a failure. The optional readers first ask absent(), and clear
 * the target with success when there is no value.
 */
#include "tasks/strict_json.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <cmath>

namespace nork::strict {

namespace {
// Beyond 2^53 a JSON number no longer names one whole number exactly.
constexpr double kExactLimit = 9007199254740992.0;

// QJsonObject::value gives Undefined for a missing key and Null for a stored null; both count as
// no value.
bool absent(const QJsonValue& v) {
  return v.isUndefined() || v.isNull();
}
}  // namespace

bool reqString(const QJsonObject& o, const QString& key, QString& out) {
  const QJsonValue v = o.value(key);
  if (!v.isString()) return false;
  out = v.toString();
  return true;
}

bool reqBool(const QJsonObject& o, const QString& key, bool& out) {
  const QJsonValue v = o.value(key);
  if (!v.isBool()) return false;
  out = v.toBool();
  return true;
}

bool reqDouble(const QJsonObject& o, const QString& key, double& out) {
  const QJsonValue v = o.value(key);
  if (!v.isDouble()) return false;
  out = v.toDouble();
  return true;
}

// True does not mean that a text was found: a missing key also gives true, with the target
// emptied.
bool optString(const QJsonObject& o, const QString& key, std::optional<QString>& out) {
  const QJsonValue v = o.value(key);
  if (absent(v)) {
    out.reset();
    return true;
  }
  if (!v.isString()) return false;
  out = v.toString();
  return true;
}

bool optBool(const QJsonObject& o, const QString& key, std::optional<bool>& out) {
  const QJsonValue v = o.value(key);
  if (absent(v)) {
    out.reset();
    return true;
  }
  if (!v.isBool()) return false;
  out = v.toBool();
  return true;
}

bool optDouble(const QJsonObject& o, const QString& key, std::optional<double>& out) {
  const QJsonValue v = o.value(key);
  if (absent(v)) {
    out.reset();
    return true;
  }
  if (!v.isDouble()) return false;
  out = v.toDouble();
  return true;
}

bool optInteger(const QJsonObject& o, const QString& key, std::optional<qint64>& out) {
  const QJsonValue v = o.value(key);
  if (absent(v)) {
    out.reset();
    return true;
  }
  if (!v.isDouble()) return false;
  const double d = v.toDouble();
  // 12.5 fails because trunc gives 12. The size limit also has to hold before the next line, since
  // casting a double outside the range of qint64 is undefined.
  if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > kExactLimit) return false;
  out = v.toInteger(qint64(d));
  return true;
}

bool optStrings(const QJsonObject& o, const QString& key, std::optional<QStringList>& out) {
  const QJsonValue v = o.value(key);
  if (absent(v)) {
    out.reset();
    return true;
  }
  if (!v.isArray()) return false;
  // Collected aside, so that a wrong element late in the array leaves the target untouched. An
  // empty array yields an empty list, which stays distinct from the reset target of a missing key.
  QStringList list;
  for (const QJsonValue& e : v.toArray()) {
    if (!e.isString()) return false;
    list.append(e.toString());
  }
  out = std::move(list);
  return true;
}

std::optional<QJsonArray> parseArray(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  // Valid JSON with an object at the top is refused as well; "[]" passes and gives an empty array.
  if (error.error != QJsonParseError::NoError || !doc.isArray()) return std::nullopt;
  return doc.array();
}

}  // namespace nork::strict
