#include "tasks/meet_item.h"

#include <QJsonArray>

#include "tasks/blanks.h"
#include "tasks/strict_json.h"

namespace nork {

namespace {

void putStrings(QJsonObject& o, const QString& key, const std::optional<QStringList>& list) {
  if (list) o.insert(key, QJsonArray::fromStringList(*list));
}

}  // namespace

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
  if (status) return *status;
  return done.value_or(false) ? QStringLiteral("done") : QStringLiteral("new");
}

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
  putOptional(o, "problem", problem);
  putStrings(o, "also", also);
  putStrings(o, "merged", merged);
  return o;
}

std::optional<MeetItem> MeetItem::fromJson(const QJsonObject& o) {
  using namespace strict;
  MeetItem m;
  const bool ok = reqString(o, "id", m.id) && reqString(o, "kind", m.kind) && optDouble(o, "t", m.t) &&
                  reqBool(o, "formed", m.formed) && reqString(o, "title", m.title) &&
                  reqString(o, "detail", m.detail) && reqString(o, "who", m.who) &&
                  reqString(o, "due", m.due) && reqString(o, "source", m.source) &&
                  optBool(o, "done", m.done) && optString(o, "status", m.status) &&
                  optStrings(o, "comments", m.comments) && optStrings(o, "history", m.history) &&
                  optInteger(o, "hubRow", m.hubRow) && optString(o, "hubSub", m.hubSub) &&
                  optString(o, "problem", m.problem) && optStrings(o, "also", m.also) &&
                  optStrings(o, "merged", m.merged);
  if (!ok) return std::nullopt;
  return m;
}

QByteArray encodeItems(const QList<MeetItem>& items) {
  QJsonArray array;
  for (const MeetItem& m : items) array.append(m.toJson());
  return compactJson(array);
}

std::optional<QList<MeetItem>> decodeItems(const QByteArray& bytes) {
  return strict::decodeArray<MeetItem>(bytes, &MeetItem::fromJson);
}

}  // namespace nork
