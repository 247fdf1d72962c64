#include "hub/hub_records.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>
#include <cmath>

namespace nork {

namespace {

// Reads the members of one object. A member that is missing or null is absent;
// one of the wrong type marks the whole record as failed.
class Reader {
 public:
  explicit Reader(const QJsonObject& object) : object_(object) {}

  bool ok() const { return ok_; }

  std::optional<QString> text(const char* key) {
    const QJsonValue v = object_.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) return fail();
    return v.toString();
  }

  std::optional<qint64> integer(const char* key) {
    const QJsonValue v = object_.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    return integerOf(v);
  }

  std::optional<QJsonArray> array(const char* key) {
    const QJsonValue v = object_.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isArray()) return fail();
    return v.toArray();
  }

  // Required members: absence fails too.
  template <typename T>
  T need(std::optional<T> value) {
    if (!value) {
      ok_ = false;
      return T{};
    }
    return *value;
  }

  std::optional<qint64> integerOf(const QJsonValue& v) {
    if (!v.isDouble()) return fail();
    const double d = v.toDouble();
    if (d != std::trunc(d) || std::abs(d) > 9.0e18) return fail();
    return v.toInteger();
  }

  std::nullopt_t fail() {
    ok_ = false;
    return std::nullopt;
  }

 private:
  QJsonObject object_;
  bool ok_ = true;
};

template <typename T>
std::optional<QList<T>> listOf(const QJsonArray& array) {
  QList<T> out;
  out.reserve(array.size());
  for (const QJsonValue& v : array) {
    if (!v.isObject()) return std::nullopt;
    auto item = T::fromJson(v.toObject());
    if (!item) return std::nullopt;
    out.append(std::move(*item));
  }
  return out;
}

std::optional<QJsonObject> objectOf(const QByteArray& bytes) {
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  return doc.object();
}

}  // namespace

bool Meeting::filled() const {
  return brief.value_or(0) + details.value_or(0) + transcript.value_or(0) + problems.value_or(0) > 0;
}

QString Meeting::when() const {
  const QStringList parts = day.split('-', Qt::SkipEmptyParts);
  QString out = parts.size() == 3 ? parts[2] + "." + parts[1] + "." + parts[0] : day;
  QStringList times;
  for (const auto& t : {t_from, t_to}) {
    if (t && !t->isEmpty()) times.append(*t);
  }
  if (!times.isEmpty()) out += ", " + times.join(QChar(0x2013));
  return out;
}

std::optional<Meeting> Meeting::fromJson(const QJsonObject& object) {
  Reader r(object);
  Meeting m;
  m.id = r.need(r.integer("id"));
  m.day = r.need(r.text("day"));
  m.t_from = r.text("t_from");
  m.t_to = r.text("t_to");
  m.kind = r.text("kind");
  m.title = r.text("title");
  m.topic = r.text("topic");
  m.brief = r.integer("brief");
  m.details = r.integer("details");
  m.transcript = r.integer("transcript");
  m.problems = r.integer("problems");
  m.updated = r.text("updated");
  m.key = r.text("key");
  m.audio = r.text("audio");
  if (!r.ok()) return std::nullopt;
  return m;
}

std::optional<Person> Person::fromJson(const QJsonObject& object) {
  Reader r(object);
  Person p;
  p.id = r.need(r.integer("id"));
  p.name = r.need(r.text("name"));
  if (!r.ok()) return std::nullopt;
  return p;
}

std::optional<HubList> HubList::fromJson(const QJsonObject& object) {
  Reader r(object);
  const auto meetings = r.array("meetings");
  const auto people = r.array("people");
  if (!r.ok() || !meetings || !people) return std::nullopt;
  auto m = listOf<Meeting>(*meetings);
  auto p = listOf<Person>(*people);
  if (!m || !p) return std::nullopt;
  return HubList{std::move(*m), std::move(*p)};
}

std::optional<HubList> HubList::decode(const QByteArray& bytes) {
  const auto object = objectOf(bytes);
  if (!object) return std::nullopt;
  return fromJson(*object);
}

std::optional<Draft> Draft::fromJson(const QJsonObject& object) {
  Reader r(object);
  Draft d;
  d.meeting_id = r.integer("meeting_id");
  d.reason = r.text("reason");
  d.title = r.text("title");
  d.kind = r.text("kind");
  d.topic = r.text("topic");
  d.todo = r.text("todo");
  d.place = r.text("place");
  d.guests = r.text("guests");
  if (const auto ids = r.array("people")) {
    QList<qint64> people;
    for (const QJsonValue& v : *ids) {
      const auto id = r.integerOf(v);
      if (!id) break;
      people.append(*id);
    }
    d.people = people;
  }
  if (!r.ok()) return std::nullopt;
  return d;
}

std::optional<Draft> Draft::decode(const QByteArray& bytes) {
  const auto object = objectOf(bytes);
  if (!object) return std::nullopt;
  return fromJson(*object);
}

}  // namespace nork
