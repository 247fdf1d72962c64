/*
 * Answers the stub's unscripted requests from meetings, task rows and audio kept in memory. A
 * request comes in on the stub's server thread through answer(), which first spends a scripted
 * failure, then has carryOut() do the work, and last may drop the connection or hold the reply at
 * a gate. The test thread changes the same maps through the public methods, so one mutex guards
 * them. A meeting made or changed from either side gets the next stamp as "updated".
 */
#include "hub_meetings.h"

#include <QtCore/QJsonArray>
#include <QtCore/QMutexLocker>

#include <algorithm>

namespace nork::test {

namespace {

const QStringList kTexts{"transcript", "brief", "details", "problems", "notes"};

}  // namespace

HubMeetings::HubMeetings(HubStub& stub) : stub_(stub) {
  // The handler holds this object's address, so the stub must outlive it and the destructor takes
  // the handler out again.
  stub_.onAny([this](const HubRequest& request) { return answer(request); });
}

HubMeetings::~HubMeetings() {
  stub_.onAny(nullptr);
}

qint64 HubMeetings::add(QJsonObject meeting) {
  QMutexLocker lock(&mutex_);
  const qint64 id = nextId_++;
  meeting = stored(meeting);
  meeting["id"] = id;
  meeting["updated"] = QString::number(++stamp_);
  meetings_.insert(id, meeting);
  return id;
}

void HubMeetings::edit(qint64 id, const QJsonObject& fields) {
  QMutexLocker lock(&mutex_);
  // The id must be stored already: operator[] would otherwise add an entry with these fields and
  // no "id".
  QJsonObject& m = meetings_[id];
  const QJsonObject changed = stored(fields);
  for (auto it = changed.begin(); it != changed.end(); ++it) m[it.key()] = it.value();
  m["updated"] = QString::number(++stamp_);
}

void HubMeetings::remove(qint64 id) {
  QMutexLocker lock(&mutex_);
  meetings_.remove(id);
}

void HubMeetings::setPeople(const QJsonArray& people) {
  QMutexLocker lock(&mutex_);
  people_ = people;
}

QMap<qint64, QJsonObject> HubMeetings::tasks() const {
  QMutexLocker lock(&mutex_);
  return tasks_;
}

void HubMeetings::withholdAnswer(const QString& action) {
  QMutexLocker lock(&mutex_);
  withheld_.insert(action);
}

void HubMeetings::dropAfterActing(const QString& action, int times) {
  QMutexLocker lock(&mutex_);
  drops_[action] += times;
}

QJsonObject HubMeetings::meeting(qint64 id) const {
  QMutexLocker lock(&mutex_);
  return meetings_.value(id);
}

QList<qint64> HubMeetings::ids() const {
  QMutexLocker lock(&mutex_);
  return meetings_.keys();
}

void HubMeetings::putAudio(const QString& name, const QByteArray& bytes) {
  QMutexLocker lock(&mutex_);
  audio_.insert(name, bytes);
}

namespace {
const QString kAudioGate = QStringLiteral("hub audio");
const QString kWithheld = QStringLiteral("withheld");  // never opened
}  // namespace

void HubMeetings::holdAudio() {
  QMutexLocker lock(&mutex_);
  audioHeld_ = true;
}

void HubMeetings::releaseAudio() {
  // Called without mutex_: openGate waits for the server thread, which may itself be waiting for
  // mutex_ in answer(). The gate stays open afterwards, so later audio passes at once although
  // audioHeld_ is still set.
  stub_.openGate(kAudioGate);
}

void HubMeetings::failNext(const QString& action, int times) {
  QMutexLocker lock(&mutex_);
  failures_[action] += times;
}

QJsonObject HubMeetings::stored(const QJsonObject& fields) const {
  QJsonObject out = fields;
  // Trims the ends of string values only: " Plan A " is kept as "Plan A". A missing key stays
  // missing, so a partial change does not blank the other texts.
  for (const QString& key : kTexts + QStringList{"title"}) {
    if (out.value(key).isString()) out[key] = out.value(key).toString().trimmed();
  }
  return out;
}

HubReply HubMeetings::answer(const HubRequest& request) {
  QMutexLocker lock(&mutex_);
  const QString action = request.path.section('/', -1);
  // Checked before carryOut, so a failed request changes nothing and leaves a scripted drop or
  // withheld answer for a later one.
  if (failures_.value(action) > 0) {
    --failures_[action];
    return HubReply::error(QStringLiteral("збій Хабу"), 500);
  }
  HubReply reply = carryOut(action, request);
  if (drops_.value(action) > 0) {
    --drops_[action];
    reply.dropConnection = true;
  }
  if (withheld_.remove(action)) reply.gate = kWithheld;
  return reply;
}

// The caller holds mutex_, which is not recursive: calling a public method such as add() from here
// would deadlock.
HubReply HubMeetings::carryOut(const QString& action, const HubRequest& request) {
  const QJsonObject body = request.json();

  if (action == "nork_record") {
    // Bodies are not compared with earlier ones: a record sent again after a lost answer makes a
    // second meeting, say 101 after 100.
    const qint64 id = nextId_++;
    QJsonObject m = stored(body);
    m["id"] = id;
    m["updated"] = QString::number(++stamp_);
    meetings_.insert(id, m);
    return HubReply::json(QJsonObject{{"id", id}});
  }
  if (action == "nork_meeting" && !body.contains("id")) {
    // A meeting planned ahead: made on the hub with no key.
    const qint64 id = nextId_++;
    QJsonObject m = stored(body);
    m["id"] = id;
    m["updated"] = QString::number(++stamp_);
    meetings_.insert(id, m);
    return HubReply::json(QJsonObject{{"meeting", m}});
  }
  if (action == "nork_task_new") {
    const qint64 row = nextRow_++;
    tasks_.insert(row, body);
    return HubReply::json(QJsonObject{{"row", row}});
  }
  if (action == "nork_task_set") return HubReply::json(QJsonObject{});
  if (action == "nork_meeting") {
    const qint64 id = body.value("id").toInteger();
    if (!meetings_.contains(id)) return HubReply::error(QStringLiteral("Зустріч не знайдено"), 404);
    QJsonObject& m = meetings_[id];
    const QJsonObject changed = stored(body);
    for (auto it = changed.begin(); it != changed.end(); ++it) m[it.key()] = it.value();
    m["updated"] = QString::number(++stamp_);
    return HubReply::json(QJsonObject{{"meeting", m}});
  }
  if (action == "nork_meeting_get") {
    const qint64 id = body.value("id").toInteger();
    if (!meetings_.contains(id)) return HubReply::error(QStringLiteral("Зустріч не знайдено"), 404);
    return HubReply::json(QJsonObject{{"meeting", meetings_.value(id)}});
  }
  if (action == "nork_meetings") {
    QJsonArray list;
    for (const QJsonObject& m : meetings_) {
      QJsonObject row = m;
      // The listing carries measures of the texts, not the texts.
      for (const QString& key : kTexts) {
        if (key == "notes") {
          row.remove(key);
        } else {
          // Length in UTF-16 units: "abc" is listed as 3, a missing text as 0.
          row[key] = int(m.value(key).toString().size());
        }
      }
      list.append(row);
    }
    return HubReply::json(QJsonObject{{"meetings", list}, {"people", people_}});
  }
  if (action == "nork_audio_get") {
    // Read as form data, the way most servers do: a "+" is a blank.
    QString name;
    // The "+" is replaced before the percent decoding, so an escaped plus survives: "name=a+b%2Bc"
    // asks for "a b+c". The other order would turn both into blanks.
    for (const QString& item : request.rawQuery.split('&')) {
      if (!item.startsWith("name=")) continue;
      QByteArray value = item.mid(5).toLatin1();
      value.replace('+', ' ');
      name = QString::fromUtf8(QByteArray::fromPercentEncoding(value));
    }
    if (!audio_.contains(name)) return HubReply::error(QStringLiteral("Немає файлу"), 404);
    HubReply reply;
    reply.body = audio_.value(name);
    reply.contentType = "audio/mp4";
    if (audioHeld_) reply.gate = kAudioGate;
    return reply;
  }
  return HubReply::error(QStringLiteral("no script for ") + request.path, 404);
}

}  // namespace nork::test
