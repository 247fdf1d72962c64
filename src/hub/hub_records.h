#pragma once

// What the hub sends back, decoded strictly: a required field that is missing,
// or any field of the wrong type, fails the whole record.

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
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

}  // namespace nork
