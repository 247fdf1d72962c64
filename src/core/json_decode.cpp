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

}  // namespace

std::optional<QJsonValue> parseJson(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError) return std::nullopt;
  if (doc.isObject()) return QJsonValue(doc.object());
  if (doc.isArray()) return QJsonValue(doc.array());
  return std::nullopt;
}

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
  return asListOf(v, asText);
}

std::optional<QMap<QString, QString>> asTextMap(const QJsonValue& v) {
  return asMapOf(v, asText);
}

}  // namespace nork
