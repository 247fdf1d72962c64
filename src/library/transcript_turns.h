#pragma once

// The text forms of a meeting's words: the transcript, the speaker-shaped
// transcript and the subtitles, read as speaker turns and timed lines.

#include <QList>
#include <QString>
#include <optional>

class QRegularExpression;

namespace nork {

// One line of a transcript.
struct Turn {
  int id = 0;    // position in the list of turns
  QString time;  // the clock as written in the brackets; empty for topic and plain lines
  std::optional<QString> who;
  QString text;
  bool topic = false;  // a heading line

  bool operator==(const Turn&) const = default;
};

// One timed line of a meeting.
struct TLine {
  double t = 0;
  std::optional<QString> who;  // none for lines from the subtitles
  QString text;

  bool operator==(const TLine&) const = default;
};

// "[clock] speaker: text", a speaker of 1 to 40 characters without a colon.
const QRegularExpression& turnPattern();
// "[clock…] text", where more may follow the clock inside the brackets.
const QRegularExpression& timedLinePattern();

QList<Turn> parseTurns(const QString& text);

// Whether more than half the turns in the first 3000 characters of the
// transcript name a speaker.
bool hasSpeakers(const QString& transcript);

// <folder>/<stem> · оформлено.md, whether or not it exists.
QString shapedFile(const QString& transcript);

// The file whose turns carry the speakers: the transcript itself when it names
// them, else the shaped transcript.
QString speakerFile(const QString& transcript);

// The subtitles as "[hh:mm:ss] text" lines, or the transcript text when there
// are no subtitles.
QString rawTimed(const QString& transcript);

// The meeting's timed lines: the speaker turns of the speaker file, or else
// the timed lines of the subtitles (or of the transcript) without speakers.
QList<TLine> timedLines(const QString& transcript);

}  // namespace nork
