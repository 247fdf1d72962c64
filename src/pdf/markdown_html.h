#pragma once

// The report's small Markdown subset turned into HTML, and the short forms of
// text its table cells use. Everything from outside is escaped first.

#include <QString>
#include <QStringList>

namespace nork {

// "&", "<" and ">" only; quotes stay, so a value may go into element content
// and never into an attribute. A run of over 30 characters without a blank
// gets a <wbr> every 16, so that it wraps inside the page.
QString escHtml(const QString& s);

// One line of running text: escaped, "**" pairs as <b>, numbers with their
// units in a "num" span.
QString inlineHtml(const QString& s);

// The lines as headings, list items and paragraphs; with `lead` the first
// paragraph line becomes the lead block.
QString mdHtml(const QString& text, bool lead);

// The line cut into sentences at white space after ".", "!" or "?" that an
// upper-case letter or "«" follows.
QStringList reportSentences(const QString& line);

// Whole sentences of the joined lines within `limit` characters; a first
// sentence longer than that is cut at a word and ends in "…".
QString brief(const QStringList& lines, int limit);

}  // namespace nork
