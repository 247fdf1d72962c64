/*
 * Turns the hub links, the pushed texts and the planned meetings into compact JSON and back, and
 * loads them from their stores. A record is read through one JsonFields that gathers the outcome
 * of its field reads, so it comes out complete or not at all. On loading, sync.json is taken apart
 * here entry by entry, while the other two files go through their decode functions.
 */
#include "hub/sync_records.h"

#include <QJsonArray>
#include <QJsonDocument>

#include "core/json_codec.h"
#include "core/json_decode.h"

namespace nork {

// Zero seconds from the reference date sits in `at` like a real time, so a failed first push needs
// no field of its own in sync.json.
QDateTime unpushedAt() {
  return fromRefSeconds(0);
}

bool neverPushed(const SyncInfo& link) {
  return link.at == unpushedAt();
}

QJsonObject SyncInfo::toJson() const {
  QJsonObject obj{{"id", id}, {"title", title}, {"day", day}, {"at", toRefSeconds(at)}};
  putOptional(obj, "kind", kind);
  putOptional(obj, "updated", updated);
  putOptional(obj, "audio", audio);
  return obj;
}

std::optional<SyncInfo> SyncInfo::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  // The braces fill the members in their declared order. `title` and `day` share a type, as do
  // `kind`, `updated` and `audio`, so reordering SyncInfo without this list would still compile
  // and swap their values.
  SyncInfo s{f.need("id", asInteger), f.need("title", asText), f.need("day", asText),
             f.need("at", asDate),    f.maybe("kind", asText), f.maybe("updated", asText),
             f.maybe("audio", asText)};
  if (!f.ok()) return std::nullopt;
  return s;
}

QJsonObject PlanMeet::toJson() const {
  return {{"id", id}, {"day", day}, {"time", time}, {"title", title}, {"note", note}};
}

std::optional<PlanMeet> PlanMeet::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  PlanMeet p{f.need("id", asText), f.need("day", asText), f.need("time", asText), f.need("title", asText),
             f.need("note", asText)};
  // `note` is needed like the rest: a plan may have an empty note, but one without the key is
  // refused.
  if (!f.ok()) return std::nullopt;
  return p;
}

std::optional<SyncMap> decodeSyncMap(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return asMapOf(*root, SyncInfo::fromJson);
}

QByteArray encodeSyncMap(const SyncMap& map) {
  QJsonObject obj;
  for (auto it = map.begin(); it != map.end(); ++it) obj.insert(it.key(), it.value().toJson());
  return compactJson(obj);
}

std::optional<PushedMap> decodePushed(const QByteArray& bytes) {
  const auto root = parseJson(bytes);
  if (!root) return std::nullopt;
  return asMapOf(*root, asTextMap);
}

QByteArray encodePushed(const PushedMap& map) {
  QJsonObject obj;
  for (auto it = map.begin(); it != map.end(); ++it) {
    QJsonObject texts;
    for (auto t = it.value().begin(); t != it.value().end(); ++t) texts.insert(t.key(), t.value());
    obj.insert(it.key(), texts);
  }
  return compactJson(obj);
}

std::optional<QList<PlanMeet>> decodePlans(const QByteArray& bytes) {
  return decodeJsonList(bytes, PlanMeet::fromJson);
}

QByteArray encodePlans(const QList<PlanMeet>& plans) {
  // By hand: a JSON object of Qt sorts its keys, and the file keeps the
  // order in which a plan is read (id, day, time, title, note).
  const auto text = [](const QString& s) {
    // QJsonDocument takes an array or object at its root, so the string travels in an array for
    // its quoting and escaping: a"b gives ["a\"b"], 8 bytes, and dropping the brackets leaves the
    // 6 of the JSON string.
    const QByteArray one = QJsonDocument(QJsonArray{s}).toJson(QJsonDocument::Compact);
    return one.mid(1, one.size() - 2);
  };
  QByteArray out = "[";
  for (const PlanMeet& p : plans) {
    // Only the opening bracket is there before the first plan, so it gets no comma; an empty list
    // ends as "[]".
    if (out.size() > 1) out += ',';
    out += R"({"id":)" + text(p.id) + R"(,"day":)" + text(p.day) + R"(,"time":)" + text(p.time) +
           R"(,"title":)" + text(p.title) + R"(,"note":)" + text(p.note) + '}';
  }
  return out + ']';
}

SyncMap loadSyncMap(const QString& path) {
  // Entry by entry: one bad link must not unlink every meeting, or the sync
  // would file them all on the hub again.
  return loadStore(path, storeCap::sync, [](const QByteArray& bytes) -> std::optional<SyncMap> {
    const auto root = parseJson(bytes);
    if (!root || !root->isObject()) return std::nullopt;
    SyncMap map;
    const QJsonObject obj = root->toObject();
    for (auto it = obj.begin(); it != obj.end(); ++it) {
      const auto link = SyncInfo::fromJson(it.value());
      // The key names a local transcript file, so it is checked as well as the link: "a.txt"
      // passes, "a.json" is skipped.
      if (!link || !isSafeName(it.key()) || !it.key().endsWith(QLatin1String(".txt"))) continue;
      map.insert(it.key(), *link);
    }
    return map;
  });
}
PushedMap loadPushed(const QString& path) {
  return loadStore(path, storeCap::sync, decodePushed);
}
QList<PlanMeet> loadPlans(const QString& path) {
  return loadStore(path, storeCap::sync, decodePlans);
}

}  // namespace nork
