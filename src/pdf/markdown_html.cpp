/*
 * Builds HTML fragments from plain or lightly marked-up text by escaping first and adding tags
 * afterwards, so text from outside cannot become markup. mdHtml walks the lines and picks a block
 * for each; paragraphs and list items go through inlineHtml, which calls escHtml, while headings
 * go to escHtml directly. reportSentences supplies the cuts for the lead block and for long
 * paragraphs. brief stands apart: it returns plain text, which the caller still has to escape.
 */
#include "pdf/markdown_html.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/graphemes.h"

namespace nork {

namespace {

// Unicode-aware, so that \w, \d and \s know Cyrillic letters and wide spaces.
QRegularExpression unicode(const QString& pattern,
                           QRegularExpression::PatternOptions more = QRegularExpression::NoPatternOption) {
  return QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption | more);
}

const QRegularExpression& numberPattern() {
  // Two alternatives share one outer group: a number of at least two digits with an optional unit,
  // or a single digit that must have a unit. So "12" and "5 днів" match, a bare "5" does not, and
  // "1 250 000 грн" is one match. The look-behind and look-ahead keep digits inside a word, as in
  // "a12" or "12b", out of it.
  static const QRegularExpression re = unicode(QStringLiteral(
      R"((?<![\w.])(\d[\d\s.,]*\d(?:\s?(?:%|грн|гривень|гривні|тис\.?|тисяч|млн|шт|днів|дні|годин|год\.?|хв))?)"
      R"(|\d\s?(?:%|грн|гривень|гривні|тис\.?|тисяч|млн|шт|днів|дні|годин|год\.?|хв))(?![\w]))"));
  return re;
}

// Headings that mdHtml drops. They are compared with a lower-cased heading, so an entry must be in
// lower case to match.
const QStringList& unheaded() {
  static const QStringList words = {QStringLiteral("опис"), QStringLiteral("короткий опис"),
                                    QStringLiteral("довгий опис")};
  return words;
}

QString trimBlanks(const QString& s) {
  qsizetype from = 0;
  qsizetype to = s.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (from < to && blank(s.at(from))) ++from;
  while (to > from && blank(s.at(to - 1))) --to;
  return s.mid(from, to - from);
}

QString listOf(const QStringList& items) {
  QString out = QStringLiteral("<ul>");
  for (const QString& item : items)
    out += QStringLiteral("<li>") + inlineHtml(item) + QStringLiteral("</li>");
  return out + QStringLiteral("</ul>");
}

}  // namespace

namespace {

// A run of letters this long may not fit a line: it gets a chance to break
// every `breakEvery` characters. Letting the engine break any word anywhere
// instead doubles the printing time of a long report.
constexpr qsizetype longRun = 30;
constexpr qsizetype breakEvery = 16;

// One pass over the source characters, so the "&" of an entity just written is not escaped again.
void appendEscaped(QString& out, QStringView s) {
  for (const QChar c : s) {
    if (c == u'&')
      out += QLatin1String("&amp;");
    else if (c == u'<')
      out += QLatin1String("&lt;");
    else if (c == u'>')
      out += QLatin1String("&gt;");
    else
      out += c;
  }
}

}  // namespace

QString escHtml(const QString& s) {
  QString out;
  out.reserve(s.size() + s.size() / 16);
  qsizetype from = 0;
  // Runs of white space and of other characters alternate, and only the latter are cut. Cuts are
  // made in the source before escaping, so a <wbr> cannot land inside an entity. A word of 40
  // letters becomes pieces of 16, 16 and 8 with two <wbr> between them.
  while (from < s.size()) {
    qsizetype end = from;
    const bool space = s[from].isSpace();
    while (end < s.size() && s[end].isSpace() == space) ++end;
    if (space || end - from <= longRun) {
      appendEscaped(out, QStringView(s).sliced(from, end - from));
    } else {
      qsizetype at = from;
      while (at < end) {
        qsizetype cut = std::min(end, at + breakEvery);
        // Never inside a character of two halves, nor between the stars of a "**".
        while (cut < end && (s[cut].isLowSurrogate() || (s[cut] == u'*' && s[cut - 1] == u'*'))) ++cut;
        appendEscaped(out, QStringView(s).sliced(at, cut - at));
        if (cut < end) out += QLatin1String("<wbr>");
        at = cut;
      }
    }
    from = end;
  }
  return out;
}

QString inlineHtml(const QString& s) {
  const QStringList pieces = escHtml(s).split(QStringLiteral("**"));
  QString out = pieces.first();
  // Pieces at odd positions lie inside a pair: "a **b** c" gives "a ", "b", " c", and only "b"
  // turns bold. An odd number of markers leaves the last <b> open, which the line after the loop
  // closes.
  for (qsizetype i = 1; i < pieces.size(); ++i)
    out += (i % 2 ? QStringLiteral("<b>") : QStringLiteral("</b>")) + pieces.at(i);
  if ((pieces.size() - 1) % 2) out += QStringLiteral("</b>");
  // This pass runs over finished markup. It cannot damage it because the tags and entities written
  // so far hold no digits; a tag with a number in it would break that.
  if (!numberPattern().isValid()) return out;
  // The pattern's one outer group is the whole match.
  return out.replace(numberPattern(), QStringLiteral(R"(<span class="num">\1</span>)"));
}

QStringList reportSentences(const QString& line) {
  static const QRegularExpression gap = unicode(QStringLiteral("(?<=[.!?])\\s+(?=[А-ЯІЇЄҐA-Z«])"));
  if (!gap.isValid()) return {line};
  // The pattern looks at the punctuation and the capital without consuming them, so only the white
  // space is lost. The newline serves as the cut mark, which expects a line that holds none of its
  // own.
  return QString(line).replace(gap, QStringLiteral("\n")).split(u'\n');
}

QString mdHtml(const QString& text, bool lead) {
  QString out;
  bool inList = false;
  // Headings and list items leave this set, so the lead may come after them.
  bool leadPending = lead;
  const auto closeList = [&] {
    if (inList) out += QStringLiteral("</ul>");
    inList = false;
  };
  const QStringList lines = text.split(u'\n');
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = trimBlanks(lines.at(i));
    if (line.isEmpty()) {
      closeList();
    } else if (line.startsWith(QStringLiteral("**")) && line.endsWith(QStringLiteral("**")) &&
               line.split(QStringLiteral("**")).size() == 3) {
      closeList();
      const QString inner = QString(line).remove(QStringLiteral("**"));
      if (!unheaded().contains(inner.toLower()))
        out += QStringLiteral("<h3>") + escHtml(inner) + QStringLiteral("</h3>");
    } else if (line.startsWith(QStringLiteral("- ")) || line.startsWith(QStringLiteral("* "))) {
      if (!inList) out += QStringLiteral("<ul>");
      out += QStringLiteral("<li>") + inlineHtml(line.mid(2)) + QStringLiteral("</li>");
      inList = true;
      if (i == lines.size() - 1) closeList();
    } else if (line.startsWith(u'#')) {
      closeList();
      qsizetype hashes = 0;
      while (hashes < line.size() && line.at(hashes) == u'#') ++hashes;
      const QString heading = trimBlanks(line.mid(hashes));
      if (!unheaded().contains(heading.toLower()))
        out += QStringLiteral("<h3>") + escHtml(heading) + QStringLiteral("</h3>");
    } else {
      closeList();
      if (leadPending) {
        leadPending = false;
        // The first two sentences form the lead and the rest a list: four sentences give two in
        // the block and two bullets.
        const QStringList parts = reportSentences(line);
        out += QStringLiteral(R"(<div class="lead">)") + inlineHtml(parts.mid(0, 2).join(u' ')) +
               QStringLiteral("</div>");
        if (parts.size() > 2) out += listOf(parts.mid(2));
      } else if (graphemeCount(line) < 261) {
        out += QStringLiteral("<p>") + inlineHtml(line) + QStringLiteral("</p>");
      } else {
        out += listOf(reportSentences(line));
      }
    }
  }
  closeList();
  return out;
}

QString brief(const QStringList& lines, int limit) {
  // Unlike reportSentences, this cuts before a small letter or a digit too.
  static const QRegularExpression gap = unicode(QStringLiteral("(?<=[.!?])\\s+"));
  const QStringList all = lines.join(u' ').replace(gap, QStringLiteral("\n")).split(u'\n');
  QString out;
  for (const QString& s : all) {
    if (s.isEmpty()) continue;
    const int length = graphemeCount(s);
    if (out.isEmpty() && length > limit) {
      // Without a space in the cut the full `limit` graphemes stay. The "…" comes on top of the
      // limit.
      QString cut = leftGraphemes(s, limit);
      if (const qsizetype space = cut.lastIndexOf(u' '); space >= 0) cut.truncate(space);
      return cut + QStringLiteral("…");
    }
    // The joining space counts: with a limit of 10, sentences of 4 and 6 need 11, so only the
    // first is returned. The first one that does not fit ends the text, even if a later one would.
    if (graphemeCount(out) + (out.isEmpty() ? 0 : 1) + length > limit) return out;
    if (!out.isEmpty()) out += u' ';
    out += s;
  }
  return out;
}

}  // namespace nork
