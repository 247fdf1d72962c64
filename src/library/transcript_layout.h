#pragma once

// Where a meeting's sections and timed notes stand among its speaker turns,
// and the recognised text folded into readable paragraphs. Pure: the caller
// reads the files.

#include <QList>
#include <QMap>
#include <QString>
#include <optional>

#include "library/sections.h"
#include "library/timed_notes.h"
#include "library/transcript_turns.h"

namespace nork {

// Maps keyed by the turn's position in the list.
struct TurnLayout {
  QMap<int, MeetSection> heads;       // the section whose head stands before the turn
  QMap<int, QList<NoteLine>> before;  // notes before the turn, by time
  QMap<int, QList<NoteLine>> after;   // notes after the turn, by time

  bool operator==(const TurnLayout&) const = default;
};

// Places the section heads and the timed notes (none counts as no notes;
// notes without a time are left out) among the turns.
TurnLayout layout(const QList<Turn>& turns, const QList<MeetSection>& sections,
                  const std::optional<QList<NoteLine>>& notes);

// The section a moment belongs to: the last one starting at or before it,
// else 0.
int sectionOf(double t, const QList<MeetSection>& sections);

// Short recognised lines joined into paragraphs: a paragraph ends after more
// than 700 characters, or from 381 on at a line ending a sentence; blank lines
// are skipped. Paragraphs are separated by an empty line.
QString paragraphs(const QString& text);

}  // namespace nork
