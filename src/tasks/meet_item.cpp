/*
 * Holds the rules of a single item and its JSON form. encodeItems and decodeItems carry whole
 * lists and lean on toJson and fromJson for the elements, so a field added to one of these two
 * must be added to the other under the same key, or it is lost on the next save.
 */
#include "tasks/meet_item.h"

#include <QJsonArray>

#include "core/blanks.h"
#include "core/json_decode.h"

namespace nork {

namespace {

// An empty list is still written, as []; an absent one leaves no key.
void putStrings(QJsonObject& o, const QString& key, const std::optional<QStringList>& list) {
  if (list) o.insert(key, QJsonArray::fromStringList(*list));
}

}  // namespace

// Status and done stay absent, so state() of an item made here is "new" until one of them is set.
MeetItem::MeetItem(QString kind, bool formed, QString title, QString detail, QString who, QString due,
                   QString source)
    : kind(std::move(kind)),
      formed(formed),
      title(std::move(title)),
      detail(std::move(detail)),
      who(std::move(who)),
      due(std::move(due)),
      source(std::move(source)) {}

QString MeetItem::state() const {
  // Status wins even against the older flag: "new" with done true is still "new".
  if (status) return *status;
  return done.value_or(false) ? QStringLiteral("done") : QStringLiteral("new");
}

// Both sides are trimmed and lowercased before an exact comparison, so " Звіт" matches "звіт" but
// not "звіт за май". With neither problem nor also there is nothing to match, even for an empty
// title.
bool MeetItem::solves(const QString& problemTitle) const {
  const QString wanted = trimBlanks(problemTitle).toLower();
  QStringList candidates;
  if (problem) candidates.append(*problem);
  if (also) candidates.append(*also);
  for (const QString& c : candidates)
    if (trimBlanks(c).toLower() == wanted) return true;
  return false;
}

QJsonObject MeetItem::toJson() const {
  QJsonObject o{{"id", id},         {"kind", kind}, {"formed", formed}, {"title", title},
                {"detail", detail}, {"who", who},   {"due", due},       {"source", source}};
  putOptional(o, "t", t);
  putOptional(o, "done", done);
  putOptional(o, "status", status);
  putStrings(o, "comments", comments);
  putStrings(o, "history", history);
  putOptional(o, "hubRow", hubRow);
  putOptional(o, "hubSub", hubSub);
  putOptional(o, "hubHeld", hubHeld);
  putOptional(o, "problem", problem);
  putStrings(o, "also", also);
  putStrings(o, "merged", merged);
  return o;
}

std::optional<MeetItem> MeetItem::fromJson(const QJsonValue& v) {
  if (!v.isObject()) return std::nullopt;
  JsonFields f(v.toObject());
  MeetItem m;
  m.id = f.need("id", asText);
  m.kind = f.need("kind", asText);
  m.t = f.maybe("t", asNumber);
  m.formed = f.need("formed", asFlag);
  m.title = f.need("title", asText);
  m.detail = f.need("detail", asText);
  m.who = f.need("who", asText);
  m.due = f.need("due", asText);
  m.source = f.need("source", asText);
  m.done = f.maybe("done", asFlag);
  m.status = f.maybe("status", asText);
  m.comments = f.maybe("comments", asTexts);
  m.history = f.maybe("history", asTexts);
  m.hubRow = f.maybe("hubRow", asInteger);
  m.hubSub = f.maybe("hubSub", asText);
  m.hubHeld = f.maybe("hubHeld", asFlag);
  m.problem = f.maybe("problem", asText);
  m.also = f.maybe("also", asTexts);
  m.merged = f.maybe("merged", asTexts);
  // The one check for all the fields above; until it passes, `m` may be half filled.
  if (!f.ok()) return std::nullopt;
  return m;
}

QByteArray encodeItems(const QList<MeetItem>& items) {
  return encodeJsonList(items);
}

std::optional<QList<MeetItem>> decodeItems(const QByteArray& bytes) {
  return decodeJsonList(bytes, MeetItem::fromJson);
}

}  // namespace nork
