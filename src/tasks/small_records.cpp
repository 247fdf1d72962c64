/*
 * Turns chat lines and attachments into JSON and back, and gives every search hit a fresh id.
 * Lists are written by encodeJsonList and read by decodeJsonList, which gets the record's own
 * fromJson for the elements. Each fromJson pulls its fields through one JsonFields reader and asks
 * ok() once at the end, so a record comes back whole or not at all.
 */
#include "tasks/small_records.h"

#include <QJsonArray>

#include "library/json_decode.h"

namespace nork {

namespace {

QString uuidText(const QUuid& id) {
  return id.toString(QUuid::WithoutBraces).toUpper();
}

// Only the bare 36-character form counts, in either letter case.
std::optional<QUuid> parseUuid(const QString& text) {
  // QUuid::fromString also takes the form in braces; the length test keeps that 38-character form
  // out.
  if (text.size() != 36) return std::nullopt;
  const QUuid id = QUuid::fromString(text);
  // fromString answers unreadable text with the null UUID, so only the text itself can show that
  // the null UUID was really meant.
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
  // Parsed before ok() is known; the test below rejects a failed read whatever came out here.
  const auto id = parseUuid(idText);
  if (!f.ok() || !id) return std::nullopt;
  // Replaces the random id that the default constructor gave, so a stored line keeps its identity.
  c.id = *id;
  return c;
}

QJsonObject Attachment::toJson() const {
  QJsonObject o{{"id", id}, {"name", name}};
  putOptional(o, "url", url);
  putOptional(o, "task", task);
  putOptional(o, "at", at);
  return o;
}

std::optional<Attachment> Attachment::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  Attachment a;
  // Any text will do as an id here, unlike the UUID of a chat line.
  a.id = f.need("id", asText);
  a.name = f.need("name", asText);
  a.url = f.maybe("url", asText);
  a.task = f.maybe("task", asText);
  a.at = f.maybe("at", asNumber);
  if (!f.ok()) return std::nullopt;
  return a;
}

// Two hits with equal contents still differ by id.
Hit::Hit(QString t, QString kind, QString text, int tab, std::optional<QString> task)
    : id(QUuid::createUuid()),
      t(std::move(t)),
      kind(std::move(kind)),
      text(std::move(text)),
      tab(tab),
      task(std::move(task)) {}

QByteArray encodeChatLines(const QList<ChatLine>& lines) {
  return encodeJsonList(lines);
}
std::optional<QList<ChatLine>> decodeChatLines(const QByteArray& bytes) {
  return decodeJsonList(bytes, ChatLine::fromJson);
}

QByteArray encodeAttachments(const QList<Attachment>& attachments) {
  return encodeJsonList(attachments);
}
std::optional<QList<Attachment>> decodeAttachments(const QByteArray& bytes) {
  return decodeJsonList(bytes, Attachment::fromJson);
}

}  // namespace nork
