#pragma once

// The duties of a meeting: the list items of the "Хто що робить" section of
// its short description, each naming a person in bold and, perhaps, a due
// date, and the rewrite of one such line with a chosen person and due.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "core/meeting_id.h"
#include "core/result.h"

namespace nork {

struct Duty {
  // Reads one list line ("- **Імʼя:** що робить (до dd.MM.yyyy)"); never fails.
  Duty(int line, const QString& raw);

  int line = 0;  // index of the line in the whole file
  QString raw;   // the line as stored
  QString who;   // empty when nobody or somebody vague is named
  QString text;  // the action without the name, the due and vague parentheses
  QString due;   // digits and dots; empty when the line has none

  // No person, or an action too vague to act on.
  bool unclear() const;

  bool operator==(const Duty&) const = default;
};

// The duties of a short description's text, in line order.
QList<Duty> dutiesIn(const QString& text);
// The duties of the meeting; none when its short description cannot be read.
QList<Duty> duties(const TranscriptPath& t);
// The raw lines of the unclear duties, in file order.
QStringList vagueDuties(const TranscriptPath& t);

// The duty's line written anew with the person and due given; an absent one
// keeps the line's own, an empty one clears it.
QString dutyLine(const Duty& duty, const std::optional<QString>& who, const std::optional<QString>& due);

// The meeting's short description with the duty at `line` written anew, but
// only while that line is still `raw` and still a duty: a description
// regenerated since it was listed is never overwritten blindly. The other
// lines stay byte for byte. The caller writes the bytes to dutyFile.
Result<QByteArray> rewriteDuty(const TranscriptPath& t, int line, const QString& raw,
                               const std::optional<QString>& who, const std::optional<QString>& due);
// The short description, where the duties live.
QString dutyFile(const TranscriptPath& t);

}  // namespace nork
