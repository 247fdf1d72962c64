/*
 * Shortens meeting titles to a limit, encodes title maps as JSON and builds PDF file names.
 * Lengths are counted in graphemes rather than code units, so a cut does not split a character
 * that the reader sees as one.
 */
#include "library/titles.h"

#include <QJsonObject>
#include <QStringList>
#include <optional>
#include <utility>

#include "core/blanks.h"
#include "core/constants.h"
#include "core/graphemes.h"
#include "core/json_codec.h"
#include "core/name_text.h"

namespace nork {

namespace {

QStringList wordsOf(const QString& text) {
  QStringList words;
  QString word;
  for (const QChar c : text) {
    if (isBlank(c)) {
      if (!word.isEmpty()) words.append(std::exchange(word, QString()));
    } else {
      word.append(c);
    }
  }
  if (!word.isEmpty()) words.append(word);
  return words;
}

// Control and format characters go too: a title from the hub or the AI may
// carry a line break or a U+202E.
QString fileSafe(const QString& text) {
  return blankForFileName(text, u":\\\"*?<>|");
}

// A whole decimal number with an optional "+", as the date pieces are read.
std::optional<qint64> wholeNumber(const QString& piece) {
  // One leading "+" is dropped; a second sign, a digit outside 0 to 9 or a value too large for
  // qint64 gives none.
  const QString digits = piece.startsWith('+') ? piece.mid(1) : piece;
  if (digits.isEmpty()) return std::nullopt;
  for (const QChar c : digits) {
    if (c < u'0' || c > u'9') return std::nullopt;
  }
  bool ok = false;
  const qint64 n = digits.toLongLong(&ok);
  return ok ? std::optional(n) : std::nullopt;
}

}  // namespace

// With limit 10, "Extraordinary plan" skips the 13-character first word and gives "plan", while a
// lone 10-character word followed by others counts as 11 and is skipped too.
QString fitTitle(const QString& title, int limit) {
  if (graphemeCount(title) <= limit) return title;
  QString out;
  int outLength = 0;
  for (const QString& word : wordsOf(title)) {
    const int length = graphemeCount(word);
    // The +1 counts for the first word too.
    if (outLength + length + 1 > limit) continue;
    if (!out.isEmpty()) out.append(u' ');
    out.append(word);
    outLength = graphemeCount(out);
  }
  return out.isEmpty() ? leftGraphemes(title, limit) : out;
}

QString fitTitle(const QString& title) {
  return fitTitle(title, titleLimit);
}

QByteArray encodeTitles(const QMap<QString, QString>& titles) {
  QJsonObject obj;
  for (auto it = titles.begin(); it != titles.end(); ++it) obj.insert(it.key(), it.value());
  return compactJson(obj);
}

// The date comes from the stem's first 10 characters: "2024-05-07" gives 2024, 5, 7 and so "7.5".
// Pieces that are not numbers are ignored, and unless exactly three remain the date is left empty.
QString pdfFileName(const QString& stem, const QString& name, const QString& kind) {
  QList<qint64> numbers;
  for (const QString& piece : leftGraphemes(stem, 10).split('-', Qt::SkipEmptyParts)) {
    if (const auto n = wholeNumber(piece)) numbers.append(*n);
  }
  const QString date =
      numbers.size() == 3 ? QString::number(numbers[2]) + "." + QString::number(numbers[1]) : QString();
  const QString joined = fileSafe(kind) + " " + date + " " + fileSafe(name);
  // The cut comes before the extension is added, so a long name cannot lose ".pdf".
  return leftGraphemes(joined, 120) + ".pdf";
}

}  // namespace nork
