#include <gtest/gtest.h>

#include "core/graphemes.h"
#include "model/search.h"

namespace {

using nork::matchesAll;
using nork::searchWords;
using nork::snippet;

const QString kNfc = QStringLiteral("Йосип Ґудзь café");
const QString kNfd = kNfc.normalized(QString::NormalizationForm_D);

TEST(SearchWords, SplitAtBlanksOnlyAndLowerCase) {
  EXPECT_EQ(searchWords("  Бюджет   ЗВІТ "), QStringList({"бюджет", "звіт"}));
  EXPECT_EQ(searchWords("a\tb\nc"), QStringList({"a\tb\nc"}));
  EXPECT_TRUE(searchWords("").isEmpty());
  EXPECT_TRUE(searchWords("    ").isEmpty());
  EXPECT_EQ(searchWords(kNfd.toUpper()), searchWords(kNfc));  // composed, whatever the query's form
}

TEST(SearchWords, EveryWordMustOccurInAnyOrderInsideLongerWords) {
  const QStringList words = searchWords("БЮДЖЕТ квартал");
  EXPECT_TRUE(matchesAll("про квартальний бюджетний план", words));
  EXPECT_FALSE(matchesAll("лише бюджет", words));
  EXPECT_FALSE(matchesAll("", words));
}

TEST(SearchWords, CanonicalFormsAndLetterCaseMatchBothWays) {
  EXPECT_TRUE(matchesAll("Прийшов " + kNfd + " вчора", searchWords(kNfc)));
  EXPECT_TRUE(matchesAll("Прийшов " + kNfc.toUpper() + " вчора", searchWords(kNfd)));
  EXPECT_TRUE(matchesAll(kNfd, searchWords("ҐУДЗЬ CAFÉ")));
  // Diacritics are not folded away: е and ё, e and é stay different.
  EXPECT_FALSE(matchesAll("cafe", searchWords("café")));
  EXPECT_FALSE(matchesAll("Гудзь", searchWords("Ґудзь")));
}

TEST(SearchWords, FormIsLowerCaseThenComposedForEveryCharacter) {
  const auto reference = [](const QString& s) {
    return s.toLower().normalized(QString::NormalizationForm_C);
  };
  QString all;
  for (char32_t c = 1; c < 0x10000; ++c) {
    if (QChar::isSurrogate(c)) continue;
    const QString one = QChar(char16_t(c));
    ASSERT_EQ(nork::searchForm(one), reference(one)) << std::hex << unsigned(c);
    all += one;
  }
  EXPECT_EQ(nork::searchForm(all), reference(all));
  for (const QString& s :
       {QStringLiteral("Zoe\u0308 Ї"), QStringLiteral("И\u0306ОСИП"), QStringLiteral("\u0130stanbul"),
        QStringLiteral("ΣΟΦΙΑΣ"), QStringLiteral("\u212Aelvin \u2126"), QStringLiteral("\u1100\u1161\u11A8"),
        QStringLiteral("👍🏽 𝐀")})
    EXPECT_EQ(nork::searchForm(s), reference(s)) << s.toStdString();
}

// n characters "a", so offsets are easy to read, with `word` at `at`.
QString lineWith(int length, int at, const QString& word) {
  QString text(length, 'a');
  text.replace(at, word.size(), word);
  return text;
}

TEST(Snippet, ShortLinesLoseBlanksBoldMarksAndTheDash) {
  const QStringList words = searchWords("бюджет");
  EXPECT_EQ(snippet(" \t - **Бюджет:** перевищено на 10%  ", words), "Бюджет: перевищено на 10%");
  EXPECT_EQ(snippet("**- пункт**", words), "пункт");  // bold marks go before the dash is looked for
  EXPECT_EQ(snippet("- - пункт", words), "- пункт");
  EXPECT_EQ(snippet("-бюджет", words), "-бюджет");
}

TEST(Snippet, LongLinesAreCutAroundTheFirstWord) {
  const QStringList words = searchWords("Слово інше");
  const QString far = lineWith(300, 100, "слово");
  EXPECT_EQ(snippet(far, words), "…" + far.mid(40, 170));

  const QString near = lineWith(300, 30, "Слово");
  EXPECT_EQ(snippet(near, words), near.left(170));

  const QString edge = lineWith(300, 60, "слово");
  EXPECT_EQ(snippet(edge, words), edge.left(170));
  const QString past = lineWith(300, 61, "слово");
  EXPECT_EQ(snippet(past, words), "…" + past.mid(1, 170));

  // Near the end the cut is shorter, and nothing marks the end.
  const QString tail = lineWith(300, 280, "слово");
  EXPECT_EQ(snippet(tail, words), "…" + tail.mid(220));

  EXPECT_EQ(snippet(lineWith(170, 150, "слово"), words), lineWith(170, 150, "слово"));
  // Only the first word of the query places the cut.
  EXPECT_EQ(snippet(lineWith(300, 200, "інше"), words), QString(170, 'a'));
}

TEST(Snippet, CountsWhatAReaderSeesAsOneCharacter) {
  // Every "е́" is two code units and one character; the word sits at character 100.
  const QString accented = QStringLiteral("е\u0301");
  QString line;
  for (int i = 0; i < 100; ++i) line += accented;
  line += QStringLiteral("Слово");
  for (int i = 0; i < 195; ++i) line += accented;
  ASSERT_EQ(nork::graphemeCount(line), 300);

  const QString cut = snippet(line, searchWords("слово"));
  ASSERT_TRUE(cut.startsWith("…"));
  EXPECT_EQ(nork::graphemeCount(cut.mid(1)), 170);
  EXPECT_TRUE(cut.mid(1).startsWith(accented));
  EXPECT_EQ(cut.indexOf("Слово"), 1 + 60 * accented.size());

  QString wide;
  for (int i = 0; i < 171; ++i) wide += QStringLiteral("👍🏽");  // one character, four code units
  EXPECT_EQ(snippet(wide, searchWords("x")), wide.left(170 * 4));
}

TEST(Snippet, OffsetFoundInTheLowerCaseFormAppliesToTheLine) {
  // The decomposed line has more code units before the word than its lower-case
  // composed form; the cut still starts 60 characters before the word.
  QString line;
  for (int i = 0; i < 100; ++i) line += QStringLiteral("Й").normalized(QString::NormalizationForm_D);
  line += "СЛОВО" + QString(195, 'b');
  const QString cut = snippet(line, searchWords("слово"));
  EXPECT_EQ(cut.indexOf("СЛОВО"), 1 + 60 * 2);
}

TEST(GroupHits, MeetingsInOrderOfFirstHitAtMostEightEach) {
  QList<nork::Hit> hits;
  hits << nork::Hit("b.txt", "Назва", "b", nork::MeetingTab::overview);
  for (int i = 0; i < 10; ++i)
    hits << nork::Hit("a.txt", "Транскрибація", QString::number(i), nork::MeetingTab::transcript);
  hits << nork::Hit("b.txt", "Тег", "x", nork::MeetingTab::overview);
  const auto groups = nork::groupHits(hits);
  ASSERT_EQ(groups.size(), 2);
  EXPECT_EQ(groups[0].t, "b.txt");
  EXPECT_EQ(groups[0].hits.size(), 2);
  EXPECT_EQ(groups[0].hits[1].kind, "Тег");
  EXPECT_EQ(groups[1].hits.size(), 8);
  EXPECT_EQ(groups[1].hits[7].text, "7");
}

}  // namespace
