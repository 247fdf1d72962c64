/*
 * Builds the text sent for titling and cuts the reply down to a bare title. The prompts read
 * globals() on each call, so those must be set up beforehand. Long material is sampled by grapheme
 * rather than by code unit, so a cut never splits a character.
 */
#include "ai/title_text.h"

#include <QList>
#include <QStringList>
#include <QTextBoundaryFinder>

#include "core/globals.h"

namespace nork {

namespace {

constexpr int kWholeLimit = 90000;
constexpr int kHead = 40000;
constexpr int kMiddle = 25000;
constexpr int kTail = 25000;

bool trimmed(QChar c) {
  return c == u' ' || c == u'"' || c == u'«' || c == u'»' || c == u'*' || c == u'#' || c == u'.';
}

// Where each user-perceived character begins, and the text's end last.
QList<qsizetype> graphemeStarts(const QString& text) {
  // Entry i is where character i begins, and the closing entry is the text's size, so the
  // character count is one less than the list's size. The finder returns -1 past the end, which
  // stops the loop.
  QList<qsizetype> starts{0};
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) starts << at;
  return starts;
}

}  // namespace

QString titlePrompt() {
  return globals().rules +
         QStringLiteral(
             " Дай назву цьому запису: до 5 слів і не більше 40 знаків, про що він по суті — за "
             "всім текстом, а не лише за початком. Поверни лише назву, без лапок і крапки.");
}

QString shortenPrompt() {
  return QStringLiteral(
             "Скороти назву наради до 5 слів і не більше 40 знаків. Збережи суть і власні назви.") +
         globals().firmRule + QStringLiteral(" Поверни лише назву, без лапок і крапки.");
}

QString offerPrompt() {
  return globals().rules +
         QStringLiteral(
             " Це початок наради. Дай їй назву: до 5 слів і не більше 40 знаків, про що вона по "
             "суті. Поверни лише назву, без лапок і крапки.");
}

QString titleMaterial(const QString& text) {
  // Cheap first test: a text that short in code units is short in characters too.
  if (text.size() <= kWholeLimit) return text;
  const QList<qsizetype> at = graphemeStarts(text);
  const qsizetype length = at.size() - 1;
  if (length <= kWholeLimit) return text;
  // Offsets count characters and `at` maps them to code units. With 200000 characters the pieces
  // are 0–40000, 87500–112500 and 175000–200000.
  const auto piece = [&](qsizetype from, qsizetype count) {
    return text.mid(at[from], at[from + count] - at[from]);
  };
  const QString separator = QStringLiteral("\n…\n");
  return piece(0, kHead) + separator + piece(length / 2 - kMiddle / 2, kMiddle) + separator +
         piece(length - kTail, kTail);
}

QString titleOfReply(const QString& reply) {
  // A line of spaces counts as non-empty, so it is taken and trimmed to "".
  QString line;
  for (const QString& l : reply.split(u'\n')) {
    if (!l.isEmpty()) {
      line = l;
      break;
    }
  }
  // Both ends are trimmed in any mix of marks: **«Назва».** becomes Назва, while marks inside the
  // title stay.
  qsizetype from = 0, to = line.size();
  while (from < to && trimmed(line[from])) ++from;
  while (to > from && trimmed(line[to - 1])) --to;
  return line.mid(from, to - from);
}

}  // namespace nork
