/*
 * Converts the library's records to and from JSON objects. Library::toJson nests what the smaller
 * records write, and Library::fromJson passes their fromJson functions down to the list and map
 * readers. Each reader gathers its fields through one JsonFields and checks ok() once, before the
 * record is handed out. Optional members are written only when set, so an unset list and an empty
 * one differ in the file.
 */
#include "library/library_records.h"

#include <QJsonArray>

#include "core/json_decode.h"

namespace nork {

// The fixed id replaces the generated default because passesFilter compares against it.
const Tag unsplitTag{"unsplit", "Нерозділена", 0xDC2626};

namespace {

QJsonArray textArray(const QStringList& list) {
  return QJsonArray::fromStringList(list);
}

template <typename Record>
QJsonArray recordArray(const QList<Record>& list) {
  QJsonArray out;
  for (const Record& r : list) out.append(r.toJson());
  return out;
}

}  // namespace

QJsonObject Folder::toJson() const {
  return {{"id", id}, {"name", name}};
}

std::optional<Folder> Folder::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  // Braced initialisers run left to right, so fields are read in member order; the values count
  // only once ok() holds.
  Folder folder{f.need("id", asText), f.need("name", asText)};
  if (!f.ok()) return std::nullopt;
  return folder;
}

QJsonObject Tag::toJson() const {
  // The cast picks one QJsonValue constructor, which quint32 leaves ambiguous, and keeps high
  // values positive: 0xDC2626 is stored as 14427686.
  return {{"id", id}, {"name", name}, {"color", qint64(color)}};
}

std::optional<Tag> Tag::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  Tag tag{f.need("id", asText), f.need("name", asText), f.need("color", asUInt32)};
  if (!f.ok()) return std::nullopt;
  return tag;
}

QJsonObject Placement::toJson() const {
  QJsonObject obj{{"folders", textArray(folders)}, {"tags", textArray(tags)}, {"people", textArray(people)}};
  if (kind) obj.insert("kind", *kind);
  if (linked) obj.insert("linked", textArray(*linked));
  return obj;
}

std::optional<Placement> Placement::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  Placement p;
  // When "folders" is there, the old key is not consulted. {"folder": "a"} is read as the list
  // ["a"], and the next toJson writes it under "folders".
  if (f.has("folders"))
    p.folders = f.need("folders", asTexts);
  else if (auto old = f.maybe("folder", asText))
    p.folders = QStringList{*old};
  p.tags = f.maybe("tags", asTexts).value_or(QStringList{});
  p.people = f.maybe("people", asTexts).value_or(QStringList{});
  // Unlike tags and people, these two stay unset when absent instead of becoming empty.
  p.kind = f.maybe("kind", asText);
  p.linked = f.maybe("linked", asTexts);
  if (!f.ok()) return std::nullopt;
  return p;
}

QJsonObject Library::toJson() const {
  QJsonObject placed;
  for (auto it = items.begin(); it != items.end(); ++it) placed.insert(it.key(), it.value().toJson());
  QJsonObject obj{{"folders", recordArray(folders)}, {"tags", recordArray(tags)}, {"items", placed}};
  if (people) obj.insert("people", textArray(*people));
  if (kinds) obj.insert("kinds", textArray(*kinds));
  if (groups) {
    QJsonObject named;
    for (auto it = groups->begin(); it != groups->end(); ++it) named.insert(it.key(), textArray(it.value()));
    obj.insert("groups", named);
  }
  return obj;
}

std::optional<Library> Library::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  Library lib;
  // toJson writes these three even when they are empty, so they can be required here; the three
  // after them may be absent.
  lib.folders = f.need("folders", [](const QJsonValue& x) { return asListOf(x, Folder::fromJson); });
  lib.tags = f.need("tags", [](const QJsonValue& x) { return asListOf(x, Tag::fromJson); });
  lib.items = f.need("items", [](const QJsonValue& x) { return asMapOf(x, Placement::fromJson); });
  lib.people = f.maybe("people", asTexts);
  lib.kinds = f.maybe("kinds", asTexts);
  lib.groups = f.maybe("groups", [](const QJsonValue& x) { return asMapOf(x, asTexts); });
  if (!f.ok()) return std::nullopt;
  return lib;
}

}  // namespace nork
