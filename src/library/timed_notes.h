#pragma once

// A meeting's notes: a text file with one note per line, which decides which
// notes exist and in which order, and a JSON file that lends them times.

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/result.h"

namespace nork {

struct NoteLine {
  std::optional<double> t;  // seconds from the start of the recording
  QString text;

  QJsonObject toJson() const;
  // Strict: a "t" that is not a number or a missing "text" gives none.
  static std::optional<NoteLine> fromJson(const QJsonValue& value);

  bool operator==(const NoteLine&) const = default;
};

size_t qHash(const NoteLine& note, size_t seed = 0) noexcept;

// One bad element makes the whole times file undecodable.
std::optional<QList<NoteLine>> decodeNoteLines(const QByteArray& bytes);
QByteArray encodeNoteLines(const QList<NoteLine>& notes);

// The lines of a notes text, trimmed of blanks, empty ones dropped.
QStringList noteLines(const QString& text);

// One note per line, in line order: an unchanged line keeps its time wherever it
// moved, an edited line the time of the old note at its position, a new line `now`.
QList<NoteLine> alignNotes(const QStringList& lines, const QList<NoteLine>& old, std::optional<double> now);

// <manualDir>/<stem>.json; "" for a stem that cannot name a file.
QString notesTimeFile(const QString& stem);

// None when the times file is missing or undecodable.
std::optional<QList<NoteLine>> timedNotes(const QString& transcript);

// Writes the text file, then the times file (an undecodable one is kept aside
// first); stops at the first failure and says why.
Done saveTimedNotes(const QString& transcript, const QList<NoteLine>& notes);

// Adds one note after the last note timed no later than t (at the end when t
// is none). An empty text adds nothing.
Done addTimedNote(const QString& transcript, std::optional<double> t, const QString& text);

// Changes the text of the first note equal to `note`, or removes it when the
// new text is empty or none. Writes nothing when there is no such note.
Done editTimedNote(const QString& transcript, const NoteLine& note, const std::optional<QString>& text);

// Stable, by time; notes without a time last.
QList<NoteLine> byTime(QList<NoteLine> notes);

}  // namespace nork
