/*
 * Cleans in a fixed order: white space, the junk check, hesitation sounds and last the dictionary,
 * so its replacements do not pass through the earlier filters. The patterns are local statics,
 * built on first use and shared by later calls. Word counting is independent of the cleaning.
 */
#include "flow/transcript_cleanup.h"

#include <QRegularExpression>

#include "flow/flow_cfg.h"

namespace nork {

namespace {

constexpr auto unicodeNoCase =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Stock phrases the recogniser hears in silence or noise of a short clip.
const QRegularExpression& flowJunk() {
  static const QRegularExpression re(
      QStringLiteral("(дякую за перегляд|субтитр|продовження наступне|спасибо за просмотр|thanks for "
                     "watching|\\[(музика|music)\\])"),
      unicodeNoCase);
  return re;
}

// A hesitation sound standing alone, with one following comma or full stop.
const QRegularExpression& flowFiller() {
  // The letter and hyphen guards on both sides protect longer words: "Ну, е-е, так" becomes "Ну,
  // так".
  static const QRegularExpression re(
      QStringLiteral("(?<![\\p{L}-])(е+|е-е+|м+|ммм+|ем+)(?![\\p{L}-])[,.]?\\s*"), unicodeNoCase);
  return re;
}

bool isLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return u == '\n' || u == '\r' || u == '\v' || u == '\f' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// Trims spaces and tabs (any Unicode space) but keeps line breaks.
QString trimSpaces(const QString& s) {
  qsizetype from = 0, to = s.size();
  while (from < to && s[from].isSpace() && !isLineBreak(s[from])) ++from;
  while (to > from && s[to - 1].isSpace() && !isLineBreak(s[to - 1])) --to;
  return s.mid(from, to - from);
}

}  // namespace

QString flowClean(const QString& raw, double secs, const FlowCfg& cfg) {
  static const QRegularExpression spaces(QStringLiteral("\\s+"),
                                         QRegularExpression::UseUnicodePropertiesOption);
  QString text = trimSpaces(QString(raw).replace(spaces, QStringLiteral(" ")));
  // One match anywhere discards the whole text; from 4 seconds on it is kept.
  if (secs < 4 && flowJunk().match(text).hasMatch()) return {};
  text = trimSpaces(text.remove(flowFiller()));
  for (const QString& entry : cfg.dictionary) {
    // An entry reads "from→to"; without exactly one arrow it is skipped.
    const QStringList pieces = entry.split(QChar(0x2192));
    if (pieces.size() != 2) continue;
    const QString from = trimSpaces(pieces[0]);
    if (from.isEmpty()) continue;
    // Works on the result of the entries before it, so list order matters; an empty right side
    // deletes the match.
    text.replace(from, trimSpaces(pieces[1]), Qt::CaseInsensitive);
  }
  return text;
}

int flowWords(const QString& text) {
  int words = 0;
  bool inWord = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // The index test keeps a leading line feed from reading before the text.
    const bool splits = c == u' ' || (c == u'\n' && (i == 0 || text[i - 1] != u'\r'));
    if (splits) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++words;
    }
  }
  return words;
}

}  // namespace nork
