#pragma once

#include <QString>

namespace nork {

// Trims spaces (any Unicode space separator) and tabs at both ends, but keeps
// line breaks: a name or title that ends in a line break is not the same one.
inline QString trimBlanks(const QString& s) {
  const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
  qsizetype from = 0, to = s.size();
  while (from < to && blank(s[from])) ++from;
  while (to > from && blank(s[to - 1])) --to;
  return s.mid(from, to - from);
}

}  // namespace nork
