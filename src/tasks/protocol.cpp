/*
 * Turns the protocol's tasks, users and meeting into JSON and back. Each toJson writes the keys
 * its fromJson reads, and the two must agree on which are required: a plain insert pairs with
 * `need`, and insertIf with `maybe`. The readers fill a whole object first and ask ok() once at
 * the end, so a failed field gives no object instead of a half-filled one. ProtoData nests the
 * other three types, and decodeProto is the way in from raw bytes.
 */
#include "tasks/protocol.h"

#include <QJsonArray>

#include "core/json_decode.h"

namespace nork {

namespace {

// An absent value leaves its key out altogether, with no null written in its place.
template <typename T>
void insertIf(QJsonObject& obj, const char* key, const std::optional<T>& value) {
  if (value) obj.insert(QLatin1String(key), *value);
}

}  // namespace

// Empty texts are written as well, because PTask::fromJson requires their keys. In this type an
// empty text, not a missing key, says that there is no planned end, no discuss text or no verdict.
QJsonObject PTask::toJson() const {
  QJsonObject obj;
  obj.insert(QLatin1String("row"), row);
  obj.insert(QLatin1String("name"), name);
  insertIf(obj, "sub", sub);
  insertIf(obj, "status", status);
  obj.insert(QLatin1String("accepted"), accepted);
  obj.insert(QLatin1String("proof_need"), proof_need);
  obj.insert(QLatin1String("discuss"), discuss);
  obj.insert(QLatin1String("fact_end"), fact_end);
  obj.insert(QLatin1String("plan_end"), plan_end);
  obj.insert(QLatin1String("ongoing"), ongoing);
  obj.insert(QLatin1String("reject_reason"), reject_reason);
  insertIf(obj, "uid", uid);
  obj.insert(QLatin1String("who"), who);
  obj.insert(QLatin1String("grp"), grp);
  obj.insert(QLatin1String("subs"), subs);
  return obj;
}

// A new field has to be added here and in toJson. Reading it with `need` makes JSON saved without
// that key fail to decode, while `maybe` lets it through.
std::optional<PTask> PTask::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  PTask t;
  t.row = f.need("row", asInteger);
  t.name = f.need("name", asText);
  t.sub = f.maybe("sub", asText);
  t.status = f.maybe("status", asText);
  t.accepted = f.need("accepted", asText);
  t.proof_need = f.need("proof_need", asText);
  t.discuss = f.need("discuss", asText);
  t.fact_end = f.need("fact_end", asText);
  t.plan_end = f.need("plan_end", asText);
  t.ongoing = f.need("ongoing", asText);
  t.reject_reason = f.need("reject_reason", asText);
  t.uid = f.maybe("uid", asInteger);
  t.who = f.need("who", asText);
  t.grp = f.need("grp", asText);
  t.subs = f.need("subs", asInteger);
  if (!f.ok()) return std::nullopt;
  return t;
}

// A user without a side is stored without the key, and the plan section of the protocol text later
// puts that user under its fallback group.
QJsonObject PUser::toJson() const {
  QJsonObject obj;
  obj.insert(QLatin1String("id"), id);
  obj.insert(QLatin1String("name"), name);
  insertIf(obj, "side", side);
  return obj;
}

std::optional<PUser> PUser::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  PUser u;
  u.id = f.need("id", asInteger);
  u.name = f.need("name", asText);
  u.side = f.maybe("side", asText);
  if (!f.ok()) return std::nullopt;
  return u;
}

QJsonObject PMeet::toJson() const {
  QJsonObject obj;
  obj.insert(QLatin1String("id"), id);
  insertIf(obj, "title", title);
  insertIf(obj, "t_from", t_from);
  obj.insert(QLatin1String("details"), details);
  return obj;
}

std::optional<PMeet> PMeet::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  PMeet m;
  m.id = f.need("id", asInteger);
  m.title = f.maybe("title", asText);
  m.t_from = f.maybe("t_from", asText);
  // The text itself may be empty, but the key has to be present; only the title and the start are
  // optional.
  m.details = f.need("details", asText);
  if (!f.ok()) return std::nullopt;
  return m;
}

// Tasks, groups and users are written even when empty, since their keys are required on reading;
// only the meeting may be missing. The order of `groups` carries meaning, as ProtoRules::order
// ranks group names by their place in it.
QJsonObject ProtoData::toJson() const {
  QJsonObject obj;
  QJsonArray taskList;
  for (const PTask& t : tasks) taskList.append(t.toJson());
  obj.insert(QLatin1String("tasks"), taskList);
  if (meeting) obj.insert(QLatin1String("meeting"), meeting->toJson());
  obj.insert(QLatin1String("groups"), QJsonArray::fromStringList(groups));
  QJsonArray userList;
  for (const PUser& u : users) userList.append(u.toJson());
  obj.insert(QLatin1String("users"), userList);
  return obj;
}

std::optional<ProtoData> ProtoData::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  ProtoData p;
  // asListOf takes the element's decoder as a second argument, while `need` passes a decoder the
  // value alone, so the lambda binds the two.
  p.tasks = f.need("tasks", [](const QJsonValue& v) { return asListOf(v, PTask::fromJson); });
  p.meeting = f.maybe("meeting", PMeet::fromJson);
  p.groups = f.need("groups", asTexts);
  p.users = f.need("users", [](const QJsonValue& v) { return asListOf(v, PUser::fromJson); });
  if (!f.ok()) return std::nullopt;
  return p;
}

// Bytes that are no JSON and JSON that is no protocol both give an empty result, so the caller
// can't tell them apart. ProtoRules accepts that result and treats it as a protocol with nothing
// in it.
std::optional<ProtoData> decodeProto(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return ProtoData::fromJson(*root);
}

}  // namespace nork
