// The kind of a copied text or list of files, and the labels the cards show.
#include <gtest/gtest.h>

#include "clipboard/clip_kinds.h"

namespace nork {
namespace {

// One row of the table below; why is printed with the text when the kind differs, so a failure
// names the rule it broke.
struct KindCase {
  const char* why;
  QString text;
  QString kind;
};

// Neighbouring rows differ in one detail to pin down where a kind begins: seven digits stay text
// while eight are req, and #abc is a colour while #abcd is not. When a rule changes, look for the
// row on its other side too.
TEST(ClipKind, TellsEveryKindOfText) {
  const QList<KindCase> cases{
      {"a link, white space around it", "  https://nork.example/zvit?q=1 \n", "link"},
      {"space inside a link-like word", "https://example.com/a b", "text"},
      {"mailto needs no host", "mailto:olena", "link"},
      {"http without a host is no link", "http:foo", "text"},
      {"a messenger link", "tg://resolve?domain=nork", "link"},
      {"a scheme not among the links", "javascript:alert(1)", "text"},
      {"three-digit colour", "#abc", "color"},
      {"six-digit colour", "#aabbcc", "color"},
      {"eight-digit colour", "#aabbccdd", "color"},
      {"four digits are no colour", "#abcd", "text"},
      {"rgb()", "rgb(10, 20, 30)", "color"},
      {"hsla()", "hsla(10, 20%, 30%, 0.5)", "color"},
      {"two command lines", "cd ~/Проєкти\nls -la", "term"},
      {"a capitalised command", "Cd ~/Проєкти\nls -la", "text"},
      {"comments and blank lines are skipped", "# збірка\n\nmake -j 3\n", "term"},
      {"only comments", "# одне\n# друге", "text"},
      {"a prompt", "$ npm install", "term"},
      {"a script by its path", "./configure --prefix=/usr", "term"},
      {"a quoted prompt too short", "> a", "text"},
      {"a continued line and a pipe", "grep -r нотатки . \\\n| sort", "term"},
      {"\\r\\n does not end a line", "x => 1\r\n  y\r\n  z", "text"},
      {"a mail address", "olena.koval+nork@mail.example.com", "mail"},
      {"a mail address in Cyrillic", "олена@пошта.укр", "mail"},
      {"an IBAN with spaces", "UA21 3223 1300 0002 6007 2335 6600 1", "req"},
      {"a keyword in any case", "ТОВ «Ромашка»\nЄдрпоу 12345678", "req"},
      {"eight digits", "12345678", "req"},
      {"fourteen digits with hyphens", "1234-5678-9012-34", "req"},
      {"a phone number with brackets", "(050) 123-45-67", "req"},
      {"a phone number in full", "+380 50 123 45 67", "req"},
      {"seven digits", "1234567", "text"},
      {"one declaration ending in ;", "let x = 5;", "code"},
      {"return needs its space", "return;", "text"},
      {"indented lines and braces", "if (a) {\n  b();\n  c();\n}", "code"},
      {"plain words", "Купити хліб і молоко", "text"},
  };
  for (const KindCase& c : cases)
    EXPECT_EQ(clipKind(c.text), c.kind) << c.why << ": " << c.text.toStdString();
}

// Term and req each stop at a number of lines, and term also at a length, so each limit is tried
// at its last accepted value and one past it.
TEST(ClipKind, CountsLinesOnlyUpToTheirLimits) {
  // Fifteen lines is the most that still counts as commands; the append below makes sixteen.
  QStringList commands(15, QStringLiteral("ls"));
  EXPECT_EQ(clipKind(commands.join('\n')), "term");
  commands.append(QStringLiteral("ls"));
  EXPECT_EQ(clipKind(commands.join('\n')), "text") << "sixteen command lines";

  // The keyword line and nine plain ones make ten, the last size at which the keyword decides.
  QStringList lines{QStringLiteral("ЄДРПОУ 12345678")};
  for (int i = 0; i < 9; ++i) lines.append(QStringLiteral("рядок %1").arg(i));
  EXPECT_EQ(clipKind(lines.join('\n')), "req") << "ten lines";
  lines.append(QStringLiteral("ще один"));
  EXPECT_EQ(clipKind(lines.join('\n')), "text") << "eleven lines";
  // This is the twelfth line, past the limit that has just turned the keyword's text into plain
  // text, so the req here comes from the IBAN alone.
  lines.append(QStringLiteral("UA213223130000026007233566001"));
  EXPECT_EQ(clipKind(lines.join('\n')), "req") << "an IBAN counts however many lines";

  // Characters, not code units: 3,000 letters with an accent each are 6,000 units.
  const QString accented =
      QStringLiteral("ls ") + QString(2997, QChar(u'e')).replace(u'e', QStringLiteral("e\u0301"));
  // "ls " and 2997 accented letters are 3000 characters but 5997 code units; a limit of 3000
  // counted in units would refuse this text.
  EXPECT_EQ(clipKind(accented), "term");
  // One more letter makes 3001 characters. The check says just that the text is no longer term,
  // leaving open which kind it falls to.
  EXPECT_NE(clipKind(accented + QStringLiteral("e")), "term");
}

// Files that share a kind give that kind; a mixed list, an empty one and a name without an
// extension give "file".
TEST(ClipFileKind, NamesTheKindOfAllFilesOrFile) {
  // The first row mixes a screenshot, known by its name, with a photo, so neither kind wins. The
  // second has .docx and .DOCX, which must count as the same extension.
  const QList<QPair<QStringList, QString>> cases{
      {{"/home/олена/Знімки/Screenshot 2026-12-01.png", "/home/олена/фото — море.jpg"}, "file"},
      {{"/home/олена/Звіт — квартал.docx", "/tmp/план.DOCX"}, "doc"},
      {{}, "file"},
      {{"/home/олена/Знімок екрана 1.PNG"}, "shot"},
      {{"/home/олена/Відпустка.heic"}, "image"},
      {{"/home/олена/дані.tsv"}, "sheet"},
      {{"/home/олена/Зустріч.mkv"}, "video"},
      {{"/home/олена/голос.opus"}, "audio"},
      {{"/home/олена/архів.tar.gz"}, "archive"},
      {{"/home/олена/Makefile"}, "file"},
  };
  for (const auto& [paths, kind] : cases)
    EXPECT_EQ(clipFileKind(paths), kind) << paths.join(", ").toStdString();
}

// Narrower than clipKind: rgb(10, 20, 30) has the kind color there, yet gives no QColor here, so a
// caller must cope with a colour entry that has none.
TEST(ClipColor, ReadsHexLiteralsOnly) {
  // In #abc each digit is doubled, giving aa, bb, cc. In #aabbccdd the last pair is dropped and
  // the colour is opaque, since QColor's comparison takes alpha into account. White space around
  // the literal is ignored, but the # is required.
  const QList<QPair<QString, std::optional<QColor>>> cases{
      {"#abc", QColor(0xaa, 0xbb, 0xcc)},
      {" #FF8800\n", QColor(0xff, 0x88, 0x00)},
      {"#aabbccdd", QColor(0xaa, 0xbb, 0xcc)},
      {"#abcd", std::nullopt},
      {"rgb(10, 20, 30)", std::nullopt},
      {"#ggg000", std::nullopt},
      {"ff8800", std::nullopt},
  };
  for (const auto& [text, colour] : cases) EXPECT_EQ(clipColor(text), colour) << text.toStdString();
}

// Minutes and hours are rounded down, and the calendar day is what turns hours into "вчора".
TEST(ClipAgo, SaysHowLongAgo) {
  // The present moment is handed to clipAgo, so the expected labels don't depend on when the test
  // runs.
  const QDateTime now(QDate(2026, 12, 15), QTime(15, 0));
  // A time ten minutes ahead still reads as just now, as after a clock was set back. 00:01 is 14 h
  // 59 min before 15:00 and gives 14 hours, whereas 23:00 the day before is 16 hours away and
  // already gives yesterday.
  const QList<QPair<QDateTime, QString>> cases{
      {now.addSecs(-59), "щойно"},
      {now.addSecs(600), "щойно"},
      {now.addSecs(-59 * 60), "59 хв тому"},
      {now.addSecs(-61 * 60), "1 год тому"},
      {QDateTime(QDate(2026, 12, 15), QTime(0, 1)), "14 год тому"},
      {QDateTime(QDate(2026, 12, 14), QTime(23, 0)), "вчора"},
  };
  for (const auto& [when, text] : cases) EXPECT_EQ(clipAgo(when, now), text) << when.toString().toStdString();
  const QString older = clipAgo(QDateTime(QDate(2026, 3, 2), QTime(9, 0)), now);
  // Just the day and the start of the month's name are checked, which leaves the rest of the
  // date's form free.
  EXPECT_TRUE(older.startsWith("2 ")) << older.toStdString();
  EXPECT_TRUE(older.contains(QStringLiteral("бер"))) << older.toStdString();
}

}  // namespace
}  // namespace nork
