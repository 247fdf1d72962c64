#pragma once

// What the hub sends back, decoded strictly: a required field that is missing,
// or any field of the wrong type, fails the whole record. And what is sent to
// it, as records that write their own JSON.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace nork {

struct Meeting {
  qint64 id = 0;
  QString day;                          // "yyyy-MM-dd"
  std::optional<QString> t_from, t_to;  // "HH:mm"
  std::optional<QString> kind, title, topic;
  // Measures of the hub's stored texts; only their sum is ever looked at.
  std::optional<qint64> brief, details, transcript, problems;
  std::optional<QString> updated;  // change stamp, compared only as text
  std::optional<QString> key;      // stem of the local transcript it came from
  std::optional<QString> audio;    // name of its audio file on the hub

  // The hub holds some text for it.
  bool filled() const;
  // "dd.MM.yyyy, HH:mm–HH:mm" for display.
  QString when() const;
  // The title, else the kind (even an empty one), else "Зустріч".
  QString name() const;

  static std::optional<Meeting> fromJson(const QJsonValue& value);
};

struct Person {
  qint64 id = 0;
  QString name;

  static std::optional<Person> fromJson(const QJsonValue& value);
};

// The reply of "nork_meetings".
struct HubList {
  QList<Meeting> meetings;
  QList<Person> people;

  static std::optional<HubList> fromJson(const QJsonValue& value);
  static std::optional<HubList> decode(const QByteArray& bytes);
};

// The AI tool's proposal for filing a meeting; every field may be absent.
struct Draft {
  std::optional<qint64> meeting_id;
  std::optional<QString> reason, title, kind, topic, todo, place, guests;
  std::optional<QList<qint64>> people;  // hub person ids

  static std::optional<Draft> fromJson(const QJsonValue& value);
  static std::optional<Draft> decode(const QByteArray& bytes);
};

// One hub meeting by its id: the reply of "nork_record", the body of
// "nork_meeting_get".
struct HubId {
  qint64 id = 0;

  QJsonObject toJson() const;
  static std::optional<HubId> fromJson(const QJsonValue& value);
  static std::optional<HubId> decode(const QByteArray& bytes);
};

// A meeting as "nork_meeting" and "nork_meeting_get" answer with it: its texts
// in full rather than their measures. Every field may be absent.
struct HubMeeting {
  std::optional<qint64> id;
  std::optional<QString> title, day, kind, updated, audio;
  // Of the five texts (meetingTextKeys), those the hub sent, by key.
  QMap<QString, QString> texts;

  static std::optional<HubMeeting> fromJson(const QJsonValue& value);
  // The reply {"meeting": {…}}; none for anything else.
  static std::optional<HubMeeting> fromReply(const QByteArray& bytes);
};

// The body of "nork_record": a hub meeting made for a local transcript.
struct RecordBody {
  QString key, day, t_from, title, kind;

  QJsonObject toJson() const;
};

// The body of a push's "nork_meeting": the texts go only when not empty.
struct MeetingPush {
  qint64 id = 0;
  QString title, kind;
  QList<qint64> task_row;
  QMap<QString, QString> texts;

  QJsonObject toJson() const;
};

}  // namespace nork
