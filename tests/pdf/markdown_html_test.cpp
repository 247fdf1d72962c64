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
  const QString line260 = QString(259, u'а') + ".";
  const QString line261 = QString(130, u'б') + ". " + QString(128, u'В') + ".";
  const QList<Case> cases = {
      {"a sub-head naming the description itself is dropped", "**Короткий опис**", ""},
      {"every heading level is h3", "### План", "<h3>План</h3>"},
      {"a list", "- а\n- б", "<ul><li>а</li><li>б</li></ul>"},
      {"a list is closed before a paragraph", "* а\nтекст", "<ul><li>а</li></ul><p>текст</p>"},
      {"a sub-head is escaped, not formatted", "**Ризики <1>**", "<h3>Ризики &lt;1&gt;</h3>"},
      {"lines are never joined", "перше\nдруге", "<p>перше</p><p>друге</p>"},
      {"a line of 260 characters is one paragraph", line260, "<p>" + line260 + "</p>"},
      {"a line of 261 characters is a list of its sentences", line261,
       "<ul><li>" + QString(130, u'б') + ".</li><li>" + QString(128, u'В') + ".</li></ul>"},
  };
  for (const Case& c : cases) EXPECT_EQ(mdHtml(c.in, false), c.out) << c.name;
}

TEST(MarkdownHtml, TheLeadTakesTheFirstParagraphLineOnly) {
  EXPECT_EQ(mdHtml("## Підсумок\n- пункт\nОдне. Два. Три. Чотири.\nДалі.", true),
            "<h3>Підсумок</h3><ul><li>пункт</li></ul>"
            "<div class=\"lead\">Одне. Два.</div><ul><li>Три.</li><li>Чотири.</li></ul><p>Далі.</p>");
  EXPECT_EQ(mdHtml("**Увага:** так; спікерів без імені: 2.\n\nОпис.", true),
            "<div class=\"lead\"><b>Увага:</b> так; спікерів без імені: 2.</div><p>Опис.</p>");
}

TEST(MarkdownHtml, InlineBoldAndNumbers) {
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

TEST(MarkdownHtml, BriefKeepsWholeSentencesWithinTheLimit) {
  EXPECT_EQ(brief({"Перше речення. Друге."}, 10), "Перше…");
  EXPECT_EQ(brief({"Так. Ні."}, 4), "Так.");
  EXPECT_EQ(brief({"Рівно десять.", "Далі."}, 13), "Рівно десять.");
  EXPECT_EQ(brief({"Один.", "Два!", "Три?"}, 190), "Один. Два! Три?");
  EXPECT_EQ(brief({}, 10), "");
}

}  // namespace
}  // namespace nork::test
