/*
 * Decodes JSON strictly: each reader returns none on a wrong type instead of letting Qt substitute
 * a default. parseJson yields the root, the as… functions convert single values, and asTexts and
 * asTextMap apply asText to each element through the header's templates. sameJson compares parsed
 * values, then counts keys to catch duplicates that parsing hides.
 */
#include "core/json_decode.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <cmath>

#include "core/json_codec.h"

namespace nork {

namespace {

// A JSON number with no fraction, within [low, high].
std::optional<double> wholeNumber(const QJsonValue& v, double low, double high) {
  if (!v.isDouble()) return std::nullopt;
  const double d = v.toDouble();
  if (!std::isfinite(d) || d != std::trunc(d) || d < low || d > high) return std::nullopt;
  return d;
}

// Keys in the text: each string that a colon follows.
qsizetype keysIn(const QByteArray& text) {
  // Colons inside strings are skipped, and an escaped quote does not end a string. closed stays
  // set only across whitespace, so "a" : counts as one key, while a string followed by a comma
  // counts as none.
  qsizetype keys = 0;
  bool inString = false, escaped = false, closed = false;
  for (const char c : text) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false, closed = true;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == ':') {
      keys += closed ? 1 : 0;
      closed = false;
    } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
      closed = false;
    }
  }
  return keys;
}

// Keys in the parsed value: one of two given alike is gone there.
qsizetype keysIn(const QJsonValue& v) {
  // Counts nested objects and arrays too, to match the text scan, which ignores depth.
  qsizetype keys = 0;
  if (v.isObject()) {
    const QJsonObject o = v.toObject();
    keys += o.size();
    for (auto it = o.begin(); it != o.end(); ++it) keys += keysIn(it.value());
  } else if (v.isArray()) {
    for (const QJsonValue& item : v.toArray()) keys += keysIn(item);
  }
  return keys;
}

}  // namespace

bool sameJson(const QByteArray& stored, const QByteArray& written) {
  if (stored == written) return true;
  const std::optional<QJsonValue> a = parseJson(stored);
  const std::optional<QJsonValue> b = parseJson(written);
  // For {"a":1,"a":2} the text has two keys and the parsed object one, so the counts differ and
  // the answer is false even if the values match.
  return a && b && *a == *b && keysIn(stored) == keysIn(*a);
}

std::optional<QJsonValue> parseJson(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) return std::nullopt;
  if (doc.isObject()) return QJsonValue(doc.object());
  if (doc.isArray()) return QJsonValue(doc.array());
  return std::nullopt;
}

// JsonFields::need passes an absent key as an undefined value; neither that nor null is a string,
// so both fail here.
std::optional<QString> asText(const QJsonValue& v) {
  if (!v.isString()) return std::nullopt;
  return v.toString();
}

std::optional<bool> asFlag(const QJsonValue& v) {
  if (!v.isBool()) return std::nullopt;
  return v.toBool();
}

std::optional<double> asNumber(const QJsonValue& v) {
  if (!v.isDouble()) return std::nullopt;
  return v.toDouble();
}

std::optional<qint64> asInteger(const QJsonValue& v) {
  // 2^63 is the first double past the range; -2^63 itself fits.
  if (!wholeNumber(v, -9223372036854775808.0, std::nextafter(9223372036854775808.0, 0.0)))
    return std::nullopt;
  // Integers Qt parsed as such come back exactly, past the 2^53 of a double.
  return v.toInteger();
}

std::optional<quint32> asUInt32(const QJsonValue& v) {
  // The upper bound is 2^32 - 1, and the range check comes before the cast because converting an
  // out-of-range double is undefined.
  const auto d = wholeNumber(v, 0.0, 4294967295.0);
  if (!d) return std::nullopt;
  return quint32(*d);
}

std::optional<QDateTime> asDate(const QJsonValue& v) {
  const auto seconds = asNumber(v);
  if (!seconds) return std::nullopt;
  return fromRefSeconds(*seconds);
}

std::optional<QStringList> asTexts(const QJsonValue& v) {
  // One element that is not a string fails the list: ["a", 1] gives none, while [] gives an empty
  // list.
  return asListOf(v, asText);
}

std::optional<QMap<QString, QString>> asTextMap(const QJsonValue& v) {
  return asMapOf(v, asText);
}

}  // namespace nork
