/*
 * Counts and cuts text by grapheme clusters, so a cut does not split a letter from its combining
 * mark. Printable ASCII takes a shortcut where one QChar is one cluster; other text is walked with
 * a QTextBoundaryFinder, whose positions are QChar offsets.
 */
#include "core/graphemes.h"

#include <QTextBoundaryFinder>

namespace nork {

namespace {

// Each printable ASCII character is a grapheme of its own: such text (dates,
// times, most names of files) needs no boundary finder.
bool printableAscii(const QString& text) {
  // Control characters are left out because CR followed by LF forms a single cluster. Empty text
  // passes.
  for (const QChar c : text)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  return true;
}

}  // namespace

int graphemeCount(const QString& text) {
  if (printableAscii(text)) return int(text.size());
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

QString leftGraphemes(const QString& text, int n) {
  if (n <= 0) return {};
  if (printableAscii(text)) return text.left(n);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  // For "e" plus a combining accent plus "x", n = 1 moves end to 2, keeping the accent.
  for (int i = 0; i < n; ++i) {
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) return text;
    end = next;
  }
  return text.left(end);
}

QString rightGraphemes(const QString& text, int n) {
  if (n <= 0) return {};
  if (printableAscii(text)) return text.right(n);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  finder.toEnd();
  qsizetype start = text.size();
  for (int i = 0; i < n; ++i) {
    const qsizetype previous = finder.toPreviousBoundary();
    if (previous < 0) return text;
    start = previous;
  }
  return text.mid(start);
}

}  // namespace nork
