#pragma once

// Descriptions, problems and chat answers arrive as Markdown-like text, one
// statement per line. Prose shows such text as styled, selectable lines;
// every character that comes from outside is escaped, never read as markup.

#include <QString>
#include <QStringList>
#include <functional>

#include "library/meeting_files.h"

class QWidget;

namespace nork {

// Called with a gap line as it stands and the person's clarification.
using GapSave = std::function<void(const QString& raw, const QString& note)>;

// The rendered lines alone, for embedding (no scrolling, no outer margin).
// Gap lines are marked only when `onGap` is given.
QWidget* proseLines(const QString& text, GapSave onGap = {}, QWidget* parent = nullptr);

// The full view: the lines in a scroll area with a 20-point margin.
QWidget* proseBody(const QString& text, GapSave onGap = {}, QWidget* parent = nullptr);

// One line's inline Markdown (bold, italic, code) as rich text; links keep
// their text only.
QString proseInline(const QString& line);

// A line drawn red that opens the clarification popover when pressed;
// `content` is the rendered line, `raw` the line as it stands.
QWidget* gapLine(const QString& raw, QWidget* content, std::function<void(const QString& note)> save,
                 QWidget* parent = nullptr);

QStringList sentences(const QString& paragraph);

// One shown line of a text, as the line grammar reads it.
struct ProseLine {
  enum Form { heading, bullet, paragraph };
  Form form = paragraph;
  QString raw;   // what a gap line hands back: the trimmed line, or one sentence
  QString body;  // the Markdown that is shown (marker and "#" removed)
  bool operator==(const ProseLine&) const = default;
};

// Headings, bullets ("- " or "* "), paragraphs, and paragraphs of 261
// characters or more as one bullet per sentence; blank lines give nothing.
QList<ProseLine> proseParse(const QString& text);

// Length in characters as a reader counts them (grapheme clusters).
int graphemes(const QString& text);

// The text without a first heading that merely repeats the kind's title.
QString dropHead(const QString& text, Kind kind);

}  // namespace nork
