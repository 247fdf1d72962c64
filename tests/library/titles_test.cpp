/*
 * Checks the shortening of titles, the building of PDF file names and the encoding of title maps
 * as JSON. Lengths are compared in graphemes, not UTF-16 units, so a letter with a combining mark
 * counts once. The functions take plain values, so no files or globals are set up.
 */
#include <gtest/gtest.h>

#include "core/graphemes.h"
#include "library/titles.h"

namespace {

QString word(int n, char c = 'a') {
  return QString(n, QChar::fromLatin1(c));
}

TEST(Titles, FitTitleKeepsTheWordsThatFit) {
  // Two code units that make one character, so 44 of them take 88 units.
  const QString shortI = QString::fromUtf8("и\u0306");
  struct Case {
    const char* what;
    QString title;
    QString fitted;
  };
  // A title within the limit stays whole. Otherwise a word costs its length plus one, and a word
  // that does not fit is skipped while later ones are still tried: 7 for "Нарада", 41 too many for
  // the long word, then 4 and 7 more. If no word fits, the title is cut at 44.
  const Case cases[] = {
      {"44 characters stay", word(20) + " " + word(23, 'b'), word(20) + " " + word(23, 'b')},
      {"44 characters that are 88 code units stay", shortI.repeated(44), shortI.repeated(44)},
      {"a first word of 44 gives its first 44", word(44) + " " + word(44, 'b'), word(44)},
      {"a word too long is skipped, also the first", word(44) + " b", "b"},
      {"a first word of 60 gives its first 44", word(60), word(44)},
      // The +1 counts for the first word: 43 fits, and nothing after it.
      {"a lone first word of 43", word(43) + " b", word(43)},
      {"a long word in the middle is skipped", "Нарада " + word(40) + " про бюджет",
       QString::fromUtf8("Нарада про бюджет")},
      {"blanks of any width split words", QString::fromUtf8("один\tдва  три ") + word(50),
       QString::fromUtf8("один два три")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString got = nork::fitTitle(c.title);
    EXPECT_EQ(got, c.fitted);
    EXPECT_LE(nork::graphemeCount(got), 44);
  }
  // The first word costs 11 of 15, and the second would bring it to 22.
  EXPECT_EQ(nork::fitTitle(word(10) + " " + word(10), 15), word(10));
}

TEST(Titles, PdfFileNameJoinsKindDayAndName) {
  struct Case {
    const char* what;
    const char* stem;
    QString name;
    const char* kind;
    QString file;
  };
  // Kind, day and name are joined by single blanks, so an empty day leaves two in a row. Unsafe
  // characters are replaced one for one, which is why the colon and blank before Q1 give two
  // blanks.
  const Case cases[] = {
      {"day and month without leading zeros", "2025-03-05 10-00 — x", QString::fromUtf8("План/бюджет: Q1"),
       "Нарада", QString::fromUtf8("Нарада 5.3 План бюджет  Q1.pdf")},
      {"no date gives two blanks", "Нотатки", QString::fromUtf8("Нотатки"), "Виїзд",
       QString::fromUtf8("Виїзд  Нотатки.pdf")},
      {"every unsafe character becomes a blank", "2025-12-31 09-00 — x", R"(a\b"c*d?e<f>g|h)", "K/1",
       "K 1 31.12 a b c d e f g h.pdf"},
      {"pieces that are not numbers are dropped", "2025-ab-31 09-00 — x", "n", "k", "k  n.pdf"},
      {"control and format characters become blanks", "2025-12-31 09-00 — x", "Звіт\nфдп\u202Eexe.",
       "Нарада\u200B", "Нарада  31.12 Звіт фдп exe..pdf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(nork::pdfFileName(QString::fromUtf8(c.stem), c.name, QString::fromUtf8(c.kind)), c.file);
  }

  const QString file =
      nork::pdfFileName("2025-03-05 10-00 — x", QString::fromUtf8("Дуже ").repeated(40), "Нарада");
  ASSERT_TRUE(file.endsWith(".pdf"));
  // The limit of 120 leaves out the four characters of ".pdf"; uncut, this name would run past
  // 200.
  EXPECT_EQ(nork::graphemeCount(file.chopped(4)), 120);
}

TEST(Titles, TitleMapsAreCompactJsonObjects) {
  EXPECT_EQ(nork::encodeTitles({{"a.txt", QString::fromUtf8("Нарада")}, {"b.txt", "x"}}),
            QByteArray(R"({"a.txt":"Нарада","b.txt":"x"})"));
  // An empty map is still a valid JSON object, not empty bytes.
  EXPECT_EQ(nork::encodeTitles({}), QByteArray("{}"));
}

}  // namespace
