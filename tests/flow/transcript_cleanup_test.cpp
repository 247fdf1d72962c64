// Cleaning the recogniser's raw text: noise of short clips, hesitation sounds,
// white space and the user's replacement dictionary; and the word count.
#include <gtest/gtest.h>

#include "flow/flow_cfg.h"
#include "flow/transcript_cleanup.h"

namespace nork {
namespace {

// Checks the text clean-up and the word count against two tables. Each clean-up case hands
// flowClean a raw text, a clip length and dictionary rules, and the expected strings also fix the
// order of the work: noise is judged and white space collapsed before the dictionary runs. That is
// why a rule may bring back a noise phrase or leave spaces at the ends. The second table checks
// flowWords on its own.
struct CleanCase {
  const char* name;
  QString raw;
  // Clip length in seconds. A noise phrase is dropped only below four: 3.99 empties the text, 4
  // keeps it.
  double secs;
  // Rules apply in list order, each to the result of the one before, so "альфа" becomes "бета" and
  // then "гама".
  QStringList dictionary;
  QString expected;
};

TEST(TranscriptCleanup, Table) {
  const QList<CleanCase> cases{
      {"outro of a short clip", "Дякую за перегляд!", 2.5, {}, ""},
      {"outro of a long clip stays", "Дякую за перегляд!", 5, {}, "Дякую за перегляд!"},
      {"just under four seconds", "thanks for watching", 3.99, {}, ""},
      {"four seconds is long", "Thanks for watching", 4, {}, "Thanks for watching"},
      {"inside a longer word", "Субтитри зробив", 3, {}, ""},
      {"music tag in any case", "[Music]", 1, {}, ""},
      {"Ukrainian music tag", "  [МУЗИКА]\n", 1, {}, ""},
      {"hyphenated sound with comma", "Е-е, я прийду", 5, {}, "я прийду"},
      {"sound with full stop", "Ем, так.", 5, {}, "так."},
      {"only one full stop goes", "Ммм... добре", 5, {}, ".. добре"},
      {"sound in the middle", "я е прийду", 5, {}, "я прийду"},
      {"letters around it", "мама", 5, {}, "мама"},
      {"hyphen after it", "е-мейл", 5, {}, "е-мейл"},
      {"Latin e is no sound", "e, так", 5, {}, "e, так"},
      {"only a sound", "  Ммм.  ", 5, {}, ""},
      {"white space collapses", "Привіт\n\n  світ ", 5, {}, "Привіт світ"},
      {"tabs and wide spaces", "\tодин\u00a0\u2003два\r\nтри\u3000", 5, {}, "один два три"},
      {"rule ignores case", "Джіра працює", 5, {"джіра → Jira"}, "Jira працює"},
      {"rule ignores word boundaries", "said", 5, {"ai → AI"}, "sAId"},
      {"rule without spaces", "кіт", 5, {"кіт→пес"}, "пес"},
      {"rule deletes", "ну добре ну", 5, {"ну →"}, " добре "},
      {"rules chain in order", "альфа", 5, {"альфа → бета", "бета → гама"}, "гама"},
      {"rule text is literal", "a.b axb", 5, {"a.b → Z"}, "Z axb"},
      {"two arrows, empty left, plain word", "a слово x", 5, {"a → b → c", "→ x", "слово"}, "a слово x"},
      {"junk is checked before the dictionary",
       "спасибо",
       2,
       {"спасибо → спасибо за просмотр"},
       "спасибо за просмотр"},
  };
  for (const CleanCase& c : cases) {
    // A fresh configuration per case keeps one case's rules out of the next.
    FlowCfg cfg;
    cfg.dictionary = c.dictionary;
    EXPECT_EQ(flowClean(c.raw, c.secs, cfg), c.expected) << c.name;
  }
}

TEST(TranscriptCleanup, WordCount) {
  // Spaces and bare line feeds part words, but a tab or a CR LF pair does not: "таб\tне ділить"
  // counts as two. Empty pieces are not counted.
  const QList<QPair<QString, int>> cases{
      {"", 0},
      {"   два   слова  \n", 2},
      {"один\nдва три", 3},
      {"таб\tне ділить", 2},
      {"рядок\r\nпара", 1},
      {"\n\n", 0},
  };
  for (const auto& [text, words] : cases) EXPECT_EQ(flowWords(text), words) << text.toStdString();
}

}  // namespace
}  // namespace nork
