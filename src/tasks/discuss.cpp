/*
 * Moves hub rows up for discussion to JSON and back, dates them to a Saturday and builds their web
 * links. decodeDiscuss parses a reply and passes the elements of its "tasks" to Discuss::fromJson,
 * while discussDay picks the day and leaves the week arithmetic to saturday. Input that does not
 * fit gives none or, for a day, today's week.
 */
#include "tasks/discuss.h"

#include "core/days.h"
#include "core/json_decode.h"

namespace nork {

namespace {

// An absent value leaves its key out, while a present but empty one is written as "", so the two
// stay apart in the JSON.
void insertIf(QJsonObject& obj, const char* key, const std::optional<QString>& value) {
  if (value) obj.insert(QLatin1String(key), *value);
}

}  // namespace

QJsonObject Discuss::toJson() const {
  QJsonObject obj;
  obj.insert(QLatin1String("row"), row);
  obj.insert(QLatin1String("name"), name);
  insertIf(obj, "who", who);
  insertIf(obj, "status", status);
  insertIf(obj, "proof_need", proof_need);
  insertIf(obj, "fact_end", fact_end);
  insertIf(obj, "discuss", discuss);
  return obj;
}

std::optional<Discuss> Discuss::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  Discuss d;
  d.row = f.need("row", asInteger);
  d.name = f.need("name", asText);
  d.who = f.maybe("who", asText);
  d.status = f.maybe("status", asText);
  d.proof_need = f.maybe("proof_need", asText);
  d.fact_end = f.maybe("fact_end", asText);
  d.discuss = f.maybe("discuss", asText);
  if (!f.ok()) return std::nullopt;
  return d;
}

std::optional<QList<Discuss>> decodeDiscuss(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root || !root->isObject()) return std::nullopt;
  return asListOf(root->toObject().value(QLatin1String("tasks")), Discuss::fromJson);
}

QString saturday(const std::optional<QString>& day, const QDate& today) {
  QDate start = today;
  if (day) {
    if (const auto read = parseDay(*day)) start = *read;
  }
  const int weekday = start.dayOfWeek() % 7 + 1;  // Sunday 1 … Saturday 7
  // Days left to Saturday, 0 to 6: a Wednesday is 4 and gives 10 % 7 = 3, a Sunday is 1 and gives
  // 6, a Saturday is 7 and stays put.
  return dayText(start.addDays((14 - weekday) % 7));
}

QString discussDay(const Discuss& d, const QDate& today) {
  if (d.fact_end && !d.fact_end->isEmpty()) return saturday(d.fact_end, today);
  return saturday(std::nullopt, today);
}

std::optional<QUrl> hubTaskURL(const QString& hubBase, qint64 row) {
  QString text = hubBase;
  // A base ending in "/api/" with row 12 comes to end in "/#task=12".
  text.replace(QStringLiteral("/api/"), QStringLiteral("/"));
  text += QStringLiteral("#task=") + QString::number(row);
  const QUrl url(text, QUrl::StrictMode);
  // Only a web page: the link is handed to the desktop to open.
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https")) return std::nullopt;
  return url;
}

}  // namespace nork
