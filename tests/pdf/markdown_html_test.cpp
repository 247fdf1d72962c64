// The report's Markdown layer, byte for byte.
#include <gtest/gtest.h>

#include "pdf/markdown_html.h"

namespace nork::test {
namespace {

struct Case {
  const char* name;
  QString in;
  QString out;
};

TEST(MarkdownHtml, LinesBecomeHeadingsListsAndParagraphs) {
  // The word with its blank has 6 characters, so 43 of them make 258, and "а." brings the line to
  // 260, the longest that stays one paragraph.
  const QString line260 = QString("слово ").repeated(43) + "а.";
  const QString first = QString("слово ").repeated(21) + "кінц";            // 130
  const QString second = "Слово " + QString("слово ").repeated(20) + "ки";  // 128
  // 130 characters, 2 for the full stop and blank, 128 more and the last full stop make 261, one
  // over the limit. The second sentence starts with a capital letter.
  const QString line261 = first + ". " + second + ".";
  const QList<Case> cases = {
      {"a sub-head naming the description itself is dropped", "**Короткий опис**", ""},
      {"every heading level is h3", "### План", "<h3>План</h3>"},
      {"a list", "- а\n- б", "<ul><li>а</li><li>б</li></ul>"},
      {"a list is closed before a paragraph", "* а\nтекст", "<ul><li>а</li></ul><p>текст</p>"},
      {"a sub-head is escaped, not formatted", "**Ризики <1>**", "<h3>Ризики &lt;1&gt;</h3>"},
      {"lines are never joined", "перше\nдруге", "<p>перше</p><p>друге</p>"},
      {"a line of 260 characters is one paragraph", line260, "<p>" + line260 + "</p>"},
      {"a line of 261 characters is a list of its sentences", line261,
       "<ul><li>" + first + ".</li><li>" + second + ".</li></ul>"},
  };
  for (const Case& c : cases) EXPECT_EQ(mdHtml(c.in, false), c.out) << c.name;
}

// The heading and the list come first but do not use up the lead. Of the four sentences in the
// first paragraph line, two become the lead and the other two a list. The next line is an ordinary
// paragraph again. In the second text the line is a single sentence, so all of it is the lead, and
// the empty line after it leaves no empty paragraph.
TEST(MarkdownHtml, TheLeadTakesTheFirstParagraphLineOnly) {
  EXPECT_EQ(mdHtml("## Підсумок\n- пункт\nОдне. Два. Три. Чотири.\nДалі.", true),
            "<h3>Підсумок</h3><ul><li>пункт</li></ul>"
            "<div class=\"lead\">Одне. Два.</div><ul><li>Три.</li><li>Чотири.</li></ul><p>Далі.</p>");
  EXPECT_EQ(mdHtml("**Увага:** так; спікерів без імені: 2.\n\nОпис.", true),
            "<div class=\"lead\"><b>Увага:</b> так; спікерів без імені: 2.</div><p>Опис.</p>");
}

TEST(MarkdownHtml, InlineBoldAndNumbers) {
  // A "**" that is never closed makes the rest of the text bold. The blank inside "1 200" belongs
  // to the number, and the unit goes into the same span. Quotes are left as they are, unlike "<",
  // ">" and "&".
  const QList<Case> cases = {
      {"bold pairs", "**а** і **б", "<b>а</b> і <b>б</b>"},
      {"numbers with units", "Ціна 1 200 грн, 15% і 5 днів",
       "Ціна <span class=\"num\">1 200 грн</span>, <span class=\"num\">15%</span> і "
       "<span class=\"num\">5 днів</span>"},
      {"a lone digit and a digit after a letter stay plain", "крок 3 і А1", "крок 3 і А1"},
      {"escaped before formatting", "a<b & \"c\"", "a&lt;b &amp; \"c\""},
  };
  for (const Case& c : cases) EXPECT_EQ(inlineHtml(c.in), c.out) << c.name;
}

// A run of over 30 characters without a blank may break every 16 of them;
// nothing else changes, and no break splits an escape, a pair of halves or "**".
TEST(MarkdownHtml, OnlyLongRunsGetChancesToBreak) {
  // One letter over the limit, so it breaks into 16 and 15. In the bold check at the end the stars
  // count as well: the first piece is "**" and 14 letters, the second 16 letters, and the last one
  // letter with the closing stars.
  const QString run31 = QString(31, u'ж');
  const QString emoji = QString::fromUtf8("😀");
  // Characters are counted before escaping, so "&" is one and not five. The emoji takes two UTF-16
  // units: after 15 letters the break would fall between them, so it moves behind them, and the
  // remaining 20 letters split into 16 and 4. The stars of a pair move the break in the same way.
  const QList<Case> cases = {
      {"30 letters stay whole", QString(30, u'ж'), QString(30, u'ж')},
      {"31 letters break after 16", run31, QString(16, u'ж') + "<wbr>" + QString(15, u'ж')},
      {"blanks end a run", QString(20, u'а') + " " + QString(20, u'б'),
       QString(20, u'а') + " " + QString(20, u'б')},
      {"an address is escaped in its pieces", "https://nork.example/a?b=1&c=<2>&d=3333333",
       "https://nork.exa<wbr>mple/a?b=1&amp;c=&lt;2&gt;<wbr>&amp;d=3333333"},
      {"a character of two halves stays whole", QString(15, u'ж') + emoji + QString(20, u'ж'),
       QString(15, u'ж') + emoji + "<wbr>" + QString(16, u'ж') + "<wbr>" + QString(4, u'ж')},
      {"the stars of a pair stay together", QString(15, u'ж') + "**" + QString(20, u'ж'),
       QString(15, u'ж') + "**<wbr>" + QString(16, u'ж') + "<wbr>" + QString(4, u'ж')},
  };
  for (const Case& c : cases) EXPECT_EQ(escHtml(c.in), c.out) << c.name;
  // A long bold word is still bold.
  EXPECT_EQ(inlineHtml("**" + run31 + "**"),
            "<b>" + QString(14, u'ж') + "<wbr>" + QString(16, u'ж') + "<wbr>" + "ж</b>");
}

// The first sentence has 14 characters, too many for 10, so it is cut after a whole word and gets
// "…". When at least one sentence fits, the rest is dropped without a mark: "Так." fills its limit
// of 4 exactly. The 13 characters of "Рівно десять." show that the limit itself is still allowed.
// Separate texts are joined with a blank.
TEST(MarkdownHtml, BriefKeepsWholeSentencesWithinTheLimit) {
  EXPECT_EQ(brief({"Перше речення. Друге."}, 10), "Перше…");
  EXPECT_EQ(brief({"Так. Ні."}, 4), "Так.");
  EXPECT_EQ(brief({"Рівно десять.", "Далі."}, 13), "Рівно десять.");
  EXPECT_EQ(brief({"Один.", "Два!", "Три?"}, 190), "Один. Два! Три?");
  EXPECT_EQ(brief({}, 10), "");
}

}  // namespace
}  // namespace nork::test
