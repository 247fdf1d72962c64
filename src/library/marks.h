#pragma once

// Marks pressed during a recording, their file, and the speaker rule that puts
// the names of speaker marks onto the timed lines of a transcript.

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

#include "core/json_codec.h"

namespace nork {

// "task", "important", "question", "section", "speaker", or any other kind,
// carried unchanged.
struct Mark {
  QString id = newId();
  QString kind;
  double t = 0;  // seconds from the start of the recording
  std::optional<QString> text;

  QJsonObject toJson() const;
  // Strict: a missing key or a value of the wrong type gives none.
  static std::optional<Mark> fromJson(const QJsonValue& value);

  bool operator==(const Mark&) const = default;
};

// The marks file holds one JSON array of marks in the order they were appended.
// One bad element makes the whole file undecodable.
std::optional<QList<Mark>> decodeMarks(const QByteArray& bytes);
QByteArray encodeMarks(const QList<Mark>& marks);

// <marksDir>/<stem>.json; "" for a stem that cannot name a file.
QString marksFile(const QString& transcript);

// Display title of a mark kind.
QString markTitle(const QString& kind);

// The whole marks file in stored order; empty when missing or undecodable.
QList<Mark> allMarks(const QString& transcript);

// Speaker marks with a non-empty name, by time (stable).
QList<Mark> speakerMarks(const QString& transcript);

// The name the marks fix for moment t, with a mark pressed up to speakerLag
// seconds after t already counting; none for general talk or no mark.
std::optional<QString> fixedSpeaker(const QList<Mark>& marksByTime, double t);

// The text with the speaker of every timed turn line replaced by the name the
// marks fix for its clock; other lines unchanged.
QString applySpeakerMarks(const QString& text, const QList<Mark>& marksByTime);

// A clock of colon-separated numbers ("1:02:03", "12:05", "75") in seconds;
// none when no piece is a number or the value is not finite.
std::optional<double> seconds(const QString& clock);

}  // namespace nork
