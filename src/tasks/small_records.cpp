#include "tasks/small_records.h"

#include <QJsonArray>

#include "tasks/strict_json.h"

namespace nork {

namespace {

QString uuidText(const QUuid& id) {
  return id.toString(QUuid::WithoutBraces).toUpper();
}

// Only the bare 36-character form counts, in either letter case.
std::optional<QUuid> parseUuid(const QString& text) {
  if (text.size() != 36) return std::nullopt;
  const QUuid id = QUuid::fromString(text);
  if (id.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000")) return std::nullopt;
  return id;
}

template <typename T>
QByteArray encodeAll(const QList<T>& records) {
  QJsonArray array;
  for (const T& r : records) array.append(r.toJson());
  return compactJson(array);
}

}  // namespace

QJsonObject ChatLine::toJson() const {
  return {{"id", uuidText(id)}, {"mine", mine}, {"text", text}};
}

std::optional<ChatLine> ChatLine::fromJson(const QJsonObject& o) {
  using namespace strict;
  ChatLine c;
  QString idText;
  if (!reqString(o, "id", idText) || !reqBool(o, "mine", c.mine) || !reqString(o, "text", c.text))
    return std::nullopt;
  const auto id = parseUuid(idText);
  if (!id) return std::nullopt;
  c.id = *id;
  return c;
}

QJsonObject PlanMeet::toJson() const {
  return {{"id", id}, {"day", day}, {"time", time}, {"title", title}, {"note", note}};
}

std::optional<PlanMeet> PlanMeet::fromJson(const QJsonObject& o) {
  using namespace strict;
  PlanMeet p;
  if (!reqString(o, "id", p.id) || !reqString(o, "day", p.day) || !reqString(o, "time", p.time) ||
      !reqString(o, "title", p.title) || !reqString(o, "note", p.note))
    return std::nullopt;
  return p;
}

QJsonObject Attachment::toJson() const {
  QJsonObject o{{"id", id}, {"name", name}};
  putOptional(o, "url", url);
  putOptional(o, "task", task);
  putOptional(o, "at", at);
  return o;
}

std::optional<Attachment> Attachment::fromJson(const QJsonObject& o) {
  using namespace strict;
  Attachment a;
  if (!reqString(o, "id", a.id) || !reqString(o, "name", a.name) || !optString(o, "url", a.url) ||
      !optString(o, "task", a.task) || !optDouble(o, "at", a.at))
    return std::nullopt;
  return a;
}

Hit::Hit(QString t, QString kind, QString text, int tab, std::optional<QString> task)
    : id(QUuid::createUuid()),
      t(std::move(t)),
      kind(std::move(kind)),
      text(std::move(text)),
      tab(tab),
      task(std::move(task)) {}

QByteArray encodeChatLines(const QList<ChatLine>& lines) {
  return encodeAll(lines);
}
std::optional<QList<ChatLine>> decodeChatLines(const QByteArray& bytes) {
  return strict::decodeArray<ChatLine>(bytes, &ChatLine::fromJson);
}

QByteArray encodePlans(const QList<PlanMeet>& plans) {
  return encodeAll(plans);
}
std::optional<QList<PlanMeet>> decodePlans(const QByteArray& bytes) {
  return strict::decodeArray<PlanMeet>(bytes, &PlanMeet::fromJson);
}

QByteArray encodeAttachments(const QList<Attachment>& attachments) {
  return encodeAll(attachments);
}
std::optional<QList<Attachment>> decodeAttachments(const QByteArray& bytes) {
  return strict::decodeArray<Attachment>(bytes, &Attachment::fromJson);
}

}  // namespace nork
