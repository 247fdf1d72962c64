#include "core/graphemes.h"

#include <QTextBoundaryFinder>

namespace nork {

int graphemeCount(const QString& text) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  while (finder.toNextBoundary() > 0) ++count;
  return count;
}

QString leftGraphemes(const QString& text, int n) {
  if (n <= 0) return {};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  qsizetype end = 0;
  for (int i = 0; i < n; ++i) {
    const qsizetype next = finder.toNextBoundary();
    if (next < 0) return text;
    end = next;
  }
  return text.left(end);
}

QString rightGraphemes(const QString& text, int n) {
  if (n <= 0) return {};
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
