/*
 * Turns the hub's JSON into records, and records into request bodies. Raw bytes pass through
 * `objectOf` to a JSON object, which a `fromJson` reads field by field through `JsonFields`;
 * `ok()` is asked once at the end, so a bad field gives no record rather than half of one. Listed
 * meetings, people and `HubId` need their ids, while `Draft` and `HubMeeting` leave their fields
 * optional. `HubMeeting` takes its text names from `meetingTextKeys`, the same list `takeHubTexts`
 * walks.
 */
#include "hub/hub_records.h"

#include <QJsonArray>
#include <QStringList>

#include "core/json_decode.h"
#include "hub/meeting_sync.h"

namespace nork {

namespace {

// Hub ids and counts are whole numbers.
auto integerList(const QJsonValue& v) {
  return asListOf(v, asInteger);
}

// Broken JSON and a root that is an array or a bare value give the same none, so callers of the
// decoders cannot tell the two apart.
std::optional<QJsonObject> objectOf(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root || !root->isObject()) return std::nullopt;
  return root->toObject();
}

}  // namespace

bool Meeting::filled() const {
  // An absent measure counts as 0: a brief of 0 and a transcript of 1200, with the rest absent,
  // make 1200 and so true.
  return brief.value_or(0) + details.value_or(0) + transcript.value_or(0) + problems.value_or(0) > 0;
}

QString Meeting::when() const {
  const QStringList parts = day.split('-', Qt::SkipEmptyParts);
  // "2024-05-07" becomes "07.05.2024"; a day that does not split into three parts is shown as it
  // came.
  QString out = parts.size() == 3 ? parts[2] + "." + parts[1] + "." + parts[0] : day;
  QStringList times;
  // Absent and empty times are both left out, so a meeting with only a start reads "07.05.2024,
  // 10:00", with no dangling dash.
  for (const auto& t : {t_from, t_to}) {
    if (t && !t->isEmpty()) times.append(*t);
  }
  if (!times.isEmpty()) out += ", " + times.join(QChar(0x2013));
  return out;
}

QString Meeting::name() const {
  if (title && !title->isEmpty()) return *title;
  if (kind) return *kind;
  return QStringLiteral("Зустріч");
}

std::optional<Meeting> Meeting::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  Meeting m;
  m.id = f.need("id", asInteger);
  m.day = f.need("day", asText);
  m.t_from = f.maybe("t_from", asText);
  m.t_to = f.maybe("t_to", asText);
  m.kind = f.maybe("kind", asText);
  m.title = f.maybe("title", asText);
  m.topic = f.maybe("topic", asText);
  m.brief = f.maybe("brief", asInteger);
  m.details = f.maybe("details", asInteger);
  m.transcript = f.maybe("transcript", asInteger);
  m.problems = f.maybe("problems", asInteger);
  m.updated = f.maybe("updated", asText);
  m.key = f.maybe("key", asText);
  m.audio = f.maybe("audio", asText);
  if (!f.ok()) return std::nullopt;
  return m;
}

std::optional<Person> Person::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  Person p;
  p.id = f.need("id", asInteger);
  p.name = f.need("name", asText);
  if (!f.ok()) return std::nullopt;
  return p;
}

std::optional<HubList> HubList::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  HubList list;
  // Both lists are required: a reply without "meetings" must not pass for an empty listing,
  // because `gone` reads a missing meeting as one that left the hub.
  list.meetings = f.need("meetings", [](const QJsonValue& v) { return asListOf(v, Meeting::fromJson); });
  list.people = f.need("people", [](const QJsonValue& v) { return asListOf(v, Person::fromJson); });
  if (!f.ok()) return std::nullopt;
  return list;
}

std::optional<HubList> HubList::decode(const QByteArray& bytes) {
  const auto object = objectOf(bytes);
  if (!object) return std::nullopt;
  return fromJson(*object);
}

std::optional<Draft> Draft::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  Draft d;
  d.meeting_id = f.maybe("meeting_id", asInteger);
  d.reason = f.maybe("reason", asText);
  d.title = f.maybe("title", asText);
  d.kind = f.maybe("kind", asText);
  d.topic = f.maybe("topic", asText);
  d.todo = f.maybe("todo", asText);
  d.place = f.maybe("place", asText);
  d.guests = f.maybe("guests", asText);
  d.people = f.maybe("people", integerList);
  if (!f.ok()) return std::nullopt;
  return d;
}

std::optional<Draft> Draft::decode(const QByteArray& bytes) {
  const auto object = objectOf(bytes);
  if (!object) return std::nullopt;
  return fromJson(*object);
}

QJsonObject HubId::toJson() const {
  return QJsonObject{{"id", id}};
}

std::optional<HubId> HubId::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  HubId h;
  h.id = f.need("id", asInteger);
  if (!f.ok()) return std::nullopt;
  return h;
}

std::optional<HubId> HubId::decode(const QByteArray& bytes) {
  const auto object = objectOf(bytes);
  if (!object) return std::nullopt;
  return fromJson(*object);
}

std::optional<HubMeeting> HubMeeting::fromJson(const QJsonValue& value) {
  if (!value.isObject()) return std::nullopt;
  JsonFields f(value.toObject());
  HubMeeting m;
  m.id = f.maybe("id", asInteger);
  m.title = f.maybe("title", asText);
  m.day = f.maybe("day", asText);
  m.kind = f.maybe("kind", asText);
  m.updated = f.maybe("updated", asText);
  m.audio = f.maybe("audio", asText);
  // A text the hub left out gets no entry, while one sent empty is kept as "". `takeHubTexts`
  // reads both as empty, and neither replaces a local file.
  for (const QString& key : meetingTextKeys()) {
    // Owns the characters behind the `constData()` pointer, so it has to outlive the call that
    // reads the field.
    const QByteArray name = key.toLatin1();
    if (const auto text = f.maybe(name.constData(), asText)) m.texts.insert(key, *text);
  }
  if (!f.ok()) return std::nullopt;
  return m;
}

std::optional<HubMeeting> HubMeeting::fromReply(const QByteArray& bytes) {
  const auto object = objectOf(bytes);
  if (!object) return std::nullopt;
  JsonFields f(*object);
  // The wrapper is required though nothing inside it is: {"meeting": {}} gives a record with no
  // fields set, and {} gives none.
  const HubMeeting meeting = f.need("meeting", fromJson);
  if (!f.ok()) return std::nullopt;
  return meeting;
}

QJsonObject RecordBody::toJson() const {
  // All five fields go out even when empty, unlike the texts of `MeetingPush`.
  return QJsonObject{{"key", key}, {"day", day}, {"t_from", t_from}, {"title", title}, {"kind", kind}};
}

QJsonObject MeetingPush::toJson() const {
  QJsonArray rows;
  for (const qint64 row : task_row) rows.append(row);
  // These four go with each push, an empty `task_row` as []. The texts are inserted beside them at
  // the same level, and `insert` replaces an equal key, so `texts` must not use one of these four
  // names; the keys of `meetingTextKeys` do not.
  QJsonObject out{{"id", id}, {"title", title}, {"kind", kind}, {"task_row", rows}};
  for (auto it = texts.cbegin(); it != texts.cend(); ++it)
    if (!it.value().isEmpty()) out.insert(it.key(), it.value());
  return out;
}

}  // namespace nork
