/*
 * Asks the AI tool for a meeting's people and tags, reads its answer into a record and picks what
 * is still worth offering. suggestOfReply drops what should not be stored at all; openSuggestions
 * compares the stored record with the meeting's present people and tags, so the record need not
 * change when they do. The remaining functions count uses across the library's placements to order
 * one meeting's tags and people.
 */
#include "ai/suggest_text.h"

#include <QHash>
#include <algorithm>

#include "core/constants.h"
#include "core/globals.h"

namespace nork {

namespace {

bool containsIgnoringCase(const QStringList& names, const QString& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

}  // namespace

QString suggestPrompt() {
  return globals().rules +
         QStringLiteral(
             " Із цієї стенограми визнач дві речі. Перше: імена людей, які були на зустрічі або до яких "
             "зверталися, лише те, що реально прозвучало. Якщо це людина зі списку відомих, пиши точно як у "
             "списку; сумнівні імена не додавай. Друге: 2–4 теми зустрічі короткими тегами, 1–2 слова "
             "кожен, бери наявні теги, якщо підходять. Поверни лише JSON-обʼєкт без пояснень: "
             "{\"people\": [\"імʼя\"], \"tags\": [\"тема\"]}.");
}

// Sends `transcript` whole, so the caller passes text already cut to the length it wants.
QByteArray suggestInput(const QStringList& knownPeople, const QList<Tag>& tags, const QString& transcript) {
  QStringList people{defaultWho};
  people << knownPeople;
  QStringList tagNames;
  for (const Tag& tag : tags) tagNames << tag.name;
  return (QStringLiteral("Відомі люди: ") + people.join(QStringLiteral(", ")) +
          QStringLiteral(".\nНаявні теги: ") + tagNames.join(QStringLiteral(", ")) +
          QStringLiteral(".\n\nСтенограма:\n") + transcript)
      .toUtf8();
}

std::optional<Suggest> suggestOfReply(const QString& reply) {
  const std::optional<Suggest> parsed = parseItems<Suggest>(reply);
  if (!parsed) return std::nullopt;
  Suggest out;
  // Set even when the reply has no people, so the result holds a list, possibly an empty one.
  out.people = QStringList();
  // Names are filtered before cutAiTexts, so rejected ones do not count towards its limits. The
  // owner's name is matched exactly, including case.
  for (const QString& name : parsed->people.value_or(QStringList()))
    if (!name.contains(u'?') && name != ownerName) out.people->append(name);
  *out.people = cutAiTexts(*out.people, aiCap::names, aiCap::name, "person");
  out.tags = cutAiTexts(parsed->tags.value_or(QStringList()), aiCap::names, aiCap::name, "tag");
  return out;
}

Suggest openSuggestions(const std::optional<Suggest>& stored, const QStringList& participants,
                        const QList<Tag>& carried) {
  QStringList carriedNames;
  for (const Tag& tag : carried) carriedNames << tag.name;
  Suggest open;
  // With nothing stored the lists are left untouched; with a record they are set, even if nothing
  // remains open.
  if (!stored) return open;
  open.people = QStringList();
  for (const QString& name : stored->people.value_or(QStringList()))
    if (!containsIgnoringCase(participants, name)) open.people->append(name);
  open.tags = QStringList();
  for (const QString& tag : stored->tags.value_or(QStringList()))
    if (!containsIgnoringCase(carriedNames, tag)) open.tags->append(tag);
  return open;
}

QList<Tag> carriedTags(const Library& lib, const Placement& placement) {
  QList<Tag> out;
  // Walking the library's tags, not the placement's ids, gives library order and leaves out ids
  // that no library tag has.
  for (const Tag& tag : lib.tags)
    if (placement.tags.contains(tag.id)) out << tag;
  return out;
}

QList<Tag> tagsByUse(const Library& lib, const Placement& placement) {
  QHash<QString, int> uses;
  for (const Placement& p : lib.items)
    for (const QString& id : p.tags) ++uses[id];
  QList<Tag> out = carriedTags(lib, placement);
  // Uses are counted over all placements, but only this meeting's tags are sorted. Tags A, B, C
  // used 1, 3 and 1 times come out as B, A, C; the stable sort keeps A before C.
  std::stable_sort(out.begin(), out.end(),
                   [&](const Tag& a, const Tag& b) { return uses.value(a.id) > uses.value(b.id); });
  return out;
}

QStringList peopleByUse(const Library& lib, const QStringList& participants) {
  QHash<QString, int> uses;
  for (const Placement& p : lib.items)
    for (const QString& name : p.people) ++uses[name];
  QStringList others;
  // The owner is taken out here and put in front below, so the name appears once at the head
  // whatever its count, and even when `participants` lacks it.
  for (const QString& name : participants)
    if (name != ownerName) others << name;
  // A name found in no placement counts as 0 and goes behind those that are used.
  std::stable_sort(others.begin(), others.end(),
                   [&](const QString& a, const QString& b) { return uses.value(a) > uses.value(b); });
  return QStringList{ownerName} + others;
}

}  // namespace nork
