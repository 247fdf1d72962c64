/*
 * Decides which characters count as blanks and strips them from both ends of a text, leaving inner
 * ones alone.
 */
#include "core/blanks.h"

namespace nork {

bool isBlank(QChar c) {
  return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimBlanks(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && isBlank(text[begin])) ++begin;
  while (end > begin && isBlank(text[end - 1])) --end;
  return text.mid(begin, end - begin);
}

}  // namespace nork
