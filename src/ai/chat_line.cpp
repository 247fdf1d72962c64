/*
 * Converts a meeting's chat between ChatLine values and JSON, strictly on the way in: a line with
 * a missing or wrongly typed field or an id in another form gives no value rather than a
 * half-filled one.
 */
#include "ai/chat_line.h"

#include <QJsonArray>

#include "core/json_codec.h"
#include "core/json_decode.h"

namespace nork {

namespace {

QString uuidText(const QUuid& id) {
  return id.toString(QUuid::WithoutBraces).toUpper();
}

// Only the bare 36-character form counts, in either letter case.
std::optional<QUuid> parseUuid(const QString& text) {
  if (text.size() != 36) return std::nullopt;
  const QUuid id = QUuid::fromString(text);
  // QUuid::fromString returns the null id both for text it cannot read and for the null UUID
  // spelled out, so the text is compared to let only the second through.
  if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000")) return std::nullopt;
  return id;
}

}  // namespace

QJsonObject ChatLine::toJson() const {
  return {{"id", uuidText(id)}, {"mine", mine}, {"text", text}};
}

std::optional<ChatLine> ChatLine::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  ChatLine c;
  const QString idText = f.need("id", asText);
  c.mine = f.need("mine", asFlag);
  c.text = f.need("text", asText);
  const auto id = parseUuid(idText);
  if (!f.ok() || !id) return std::nullopt;
  // Replaces the random id that a new ChatLine starts with; a stored line keeps its identity
  // across loads.
  c.id = *id;
  return c;
}

QByteArray encodeChatLines(const QList<ChatLine>& lines) {
  return encodeJsonList(lines);
}
std::optional<QList<ChatLine>> decodeChatLines(const QByteArray& bytes) {
  return decodeJsonList(bytes, ChatLine::fromJson);
}

}  // namespace nork
