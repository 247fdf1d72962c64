// Descriptions as the AI tool writes them: the line grammar, the inline
// Markdown with everything from outside escaped, sentences, the repeated
// title heading, and the gap lines with their clarification popover.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

#include "ui/kit/chips.h"
#include "ui/kit/popover.h"
#include "ui/meeting/prose.h"

namespace nork {
namespace {

using F = ProseLine::Form;

}  // namespace

// Lets GoogleTest print a line readably when a comparison of lists fails: the number of the form,
// then raw, then body. It is found by argument-dependent lookup, which does not see into an
// unnamed namespace, so it has to stand in nork itself, beside ProseLine.
void PrintTo(const ProseLine& l, std::ostream* os) {
  *os << int(l.form) << " «" << l.raw.toStdString() << "» «" << l.body.toStdString() << "»";
}

namespace {

TEST(Prose, LineGrammar) {
  const QString l260 = QString(260, u'я');
  const QString head = "Ми домовились про бюджет. Олена готує план. ";
  // Head is 44 characters, the capital and the full stop are the 2 taken off, so the filler is 261
  // - 44 - 2 = 215 letters and the sum is one past the limit of 260.
  const QString l261 = head + "Ж" + QString(261 - head.size() - 2, u'ж') + ".";
  // Guards the boundary row: if head is edited and the length drifts, the test stops here instead
  // of passing for the wrong reason.
  ASSERT_EQ(l261.size(), 261);
  const QString l300 = QString(300, u'ш');

  // raw is the trimmed line and body is the same without its mark. A heading needs no space after
  // "#", while a dash or star without one stays ordinary text. A paragraph of 260 characters is
  // left whole; at 261 it turns into one bullet per sentence, and without a boundary into a single
  // bullet.
  const struct {
    const char* what;
    QString text;
    QList<ProseLine> lines;
  } rows[] = {
      {"heading with a space", "# Підсумок", {{F::heading, "# Підсумок", "Підсумок"}}},
      {"heading without a space", "#Підсумок", {{F::heading, "#Підсумок", "Підсумок"}}},
      {"several marks", "### Три  ", {{F::heading, "### Три", "Три"}}},
      {"spaces before the mark", "  \t## Відступ", {{F::heading, "## Відступ", "Відступ"}}},
      {"a single mark", "#", {{F::heading, "#", ""}}},
      {"dash bullet", "- купити папір", {{F::bullet, "- купити папір", "купити папір"}}},
      {"star bullet", "  * зателефонувати ", {{F::bullet, "* зателефонувати", "зателефонувати"}}},
      {"dash without a space", "-ні", {{F::paragraph, "-ні", "-ні"}}},
      {"star without a space", "*так*", {{F::paragraph, "*так*", "*так*"}}},
      {"bullet character", "• пункт", {{F::paragraph, "• пункт", "• пункт"}}},
      {"numbered", "1. пункт", {{F::paragraph, "1. пункт", "1. пункт"}}},
      {"blank lines take nothing", "а\n\n  \t\nб", {{F::paragraph, "а", "а"}, {F::paragraph, "б", "б"}}},
      {"260 characters", l260, {{F::paragraph, l260, l260}}},
      {"261 characters in three sentences",
       l261,
       {{F::bullet, "Ми домовились про бюджет.", "Ми домовились про бюджет."},
        {F::bullet, "Олена готує план.", "Олена готує план."},
        {F::bullet, l261.mid(head.size()), l261.mid(head.size())}}},
      {"300 characters without a boundary", l300, {{F::bullet, l300, l300}}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(proseParse(r.text), r.lines);
  }
}

TEST(Prose, LongParagraphCountsReadersCharacters) {
  // 200 letters with a combining accent each are 400 UTF-16 units but 200 characters.
  QString accented;
  // U+0301 joins the letter before it, so each pair is one character to a reader.
  for (int i = 0; i < 200; ++i) accented += QString(u'е') + QChar(0x0301);
  EXPECT_EQ(graphemes(accented), 200);
  // Counted in UTF-16 units, 400 would pass the limit of 260 and the text would come back as
  // bullets.
  EXPECT_EQ(proseParse(accented).value(0).form, F::paragraph);
}

TEST(Prose, Sentences) {
  // A sentence ends at a full stop, exclamation or question mark followed by a space and then a
  // capital or an opening quote. A digit or small letter after the space does not start a new one,
  // which keeps "Пункт 1. 2 рази." whole. The row with "Їжак" and "Іра" matters because these
  // capitals lie outside the А–Я range of Unicode.
  const struct {
    QString paragraph;
    QStringList out;
  } rows[] = {
      {"Один. Два.", {"Один.", "Два."}},
      {"Так! Ні? Можливо.", {"Так!", "Ні?", "Можливо."}},
      {"Ціна 5. далі мала літера.", {"Ціна 5. далі мала літера."}},
      {"Пункт 1. 2 рази.", {"Пункт 1. 2 рази."}},
      {"Сказав. «Ні» — відповів.", {"Сказав.", "«Ні» — відповів."}},
      {"Done. Next step.", {"Done.", "Next step."}},
      {"Є Ґанок. Їжак. Іра.", {"Є Ґанок.", "Їжак.", "Іра."}},
      {"Немає меж", {"Немає меж"}},
  };
  for (const auto& r : rows) EXPECT_EQ(sentences(r.paragraph), r.out) << r.paragraph.toStdString();
}

TEST(Prose, InlineMarkdownEscapesEverythingFromOutside) {
  // Bold, italic and code become tags of our own, while a tag in the input comes out as visible
  // characters. A link keeps its words and loses its address. A rule and a number at the start of
  // a line stay as typed, and a quote loses its mark.
  const struct {
    QString line;
    QString html;
  } rows[] = {
      {"звичайний текст", "звичайний текст"},
      {"**жирно** і *курсив*", "<b>жирно</b> і <i>курсив</i>"},
      {"`код`", "<code style=\"background-color:#eef2f7\">код</code>"},
      {"[сайт](https://example.com/x)", "сайт"},
      {"<b>не тег</b>", "&lt;b&gt;не тег&lt;/b&gt;"},
      {"<img src=file:///etc/passwd>", "&lt;img src=file:///etc/passwd&gt;"},
      {"a & b < c", "a &amp; b &lt; c"},
      {"---", "---"},
      {"1. пункт", "1. пункт"},
      {"> цитата", "цитата"},
      // A link reference definition shows nothing as Markdown: the line as it
      // stands, still escaped.
      {"[1]: https://example.com/?a=1&b=2 \"<b>назва</b>\"",
       "[1]: https://example.com/?a=1&amp;b=2 &quot;&lt;b&gt;назва&lt;/b&gt;&quot;"},
  };
  for (const auto& r : rows) EXPECT_EQ(proseInline(r.line), r.html) << r.line.toStdString();
}

TEST(Prose, TranscriptMarkupIsShownAsText) {
  // proseLines hands over a widget without a parent, so the caller has to own it.
  std::unique_ptr<QWidget> lines(proseLines("Він написав <b>жирно</b> & пішов"));
  auto* label = lines->findChild<QLabel*>();
  ASSERT_TRUE(label);
  // The label holds HTML. Reading it back through a document gives what a reader sees, so the test
  // does not depend on how the escaping is spelled.
  QTextDocument doc;
  doc.setHtml(label->text());
  EXPECT_EQ(doc.toPlainText(), "Він написав <b>жирно</b> & пішов");
  EXPECT_TRUE(label->textInteractionFlags() & Qt::TextSelectableByMouse);
}

TEST(Prose, DropHead) {
  const Kind s = Kind::Short;
  // The heading goes when it is the first line with text, starts at the line's edge, begins with
  // the title for the kind in any case and is shorter than 40 characters. "# Короткий опис " is 16
  // long, so 24 more make 40 and it stays, while 23 make 39 and it goes. Blank lines around the
  // text go with it; when no heading is dropped, the text comes back untouched, blanks included.
  const struct {
    const char* what;
    QString text;
    Kind kind;
    QString out;
  } rows[] = {
      {"after blank lines", "\n  \n# Короткий опис\n\nТекст.\n\n", s, "Текст."},
      {"any letter case", "## КОРОТКИЙ ОПИС наради\nТекст", s, "Текст"},
      {"not a heading", "\nКороткий опис\nТекст", s, "\nКороткий опис\nТекст"},
      {"another title", "# Підсумок\nТекст", s, "# Підсумок\nТекст"},
      {"40 characters", "# Короткий опис " + QString(40 - 16, u'x') + "\nТекст", s,
       "# Короткий опис " + QString(40 - 16, u'x') + "\nТекст"},
      {"39 characters", "# Короткий опис " + QString(39 - 16, u'x') + "\nТекст", s, "Текст"},
      {"spaces before the heading", "  # Короткий опис\nТекст", s, "  # Короткий опис\nТекст"},
      {"problems by their id", "# Проблеми зустрічі\n- одна", Kind::Problems, "- одна"},
      {"only blanks", "\n \n", s, "\n \n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(dropHead(r.text, r.kind), r.out);
  }
}

TEST(Prose, GapLinesOnlyWithACallback) {
  // Three lines carry a different sign of a gap each: the word "невідомо", the words "не
  // визначений" and "(?)". The heading has "(?)" too and must not count.
  const QString text =
      "# Хто (?)\n- Зробив це невідомо хто\nВідповідальний не визначений\nЗвичайний рядок (?)";
  std::unique_ptr<QWidget> plain(proseLines(text));
  EXPECT_TRUE(plain->findChildren<QAbstractButton*>("gapLine").isEmpty());

  // Declared before the widget whose callback refers to it, so it is destroyed after that widget.
  QStringList calls;
  std::unique_ptr<QWidget> marked(
      proseLines(text, [&](const QString& raw, const QString& note) { calls << raw + " | " + note; }));
  marked->resize(600, 400);
  marked->show();
  const auto gaps = marked->findChildren<QAbstractButton*>("gapLine");
  ASSERT_EQ(gaps.size(), 3);  // never the heading; "НЕВІДОМО" in any case would count too
  EXPECT_EQ(gaps[0]->toolTip(), "Дописати контекст");
  auto* red = gaps[0]->findChild<QLabel*>();
  EXPECT_EQ(red->palette().color(red->foregroundRole()), QColor("#dc2626"));

  QTest::mouseClick(gaps[0], Qt::LeftButton);
  // The popover is a child of its gap line and is looked up after the click that opens it.
  auto* popover = gaps[0]->findChild<Popover*>("gapPopover");
  ASSERT_TRUE(popover);
  EXPECT_TRUE(popover->isVisible());
  EXPECT_EQ(popover->width(), 320);
  auto* note = popover->findChild<QPlainTextEdit*>("gapNote");
  auto* go = popover->findChild<Action*>();
  ASSERT_TRUE(note && go);
  EXPECT_EQ(note->placeholderText(), "Наприклад: це сказав Тарх");

  // A note of blanks is no answer: no call is made, the popover stays open and the field is not
  // tidied.
  note->setPlainText("   \n ");
  QTest::mouseClick(go, Qt::LeftButton);
  // The call for a real note may arrive after the click, as the wait further down allows, so the
  // events run before its absence is checked.
  QApplication::processEvents();
  EXPECT_TRUE(calls.isEmpty());
  EXPECT_TRUE(popover->isVisible());
  EXPECT_EQ(note->toPlainText(), "   \n ");

  note->setPlainText("  це сказав Тарх\n");
  QTest::mouseClick(go, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.isEmpty(); }, 2000));
  // The callback gets the raw line with its bullet mark, by which it can be found in the text, and
  // the note trimmed.
  EXPECT_EQ(calls, QStringList{"- Зробив це невідомо хто | це сказав Тарх"});
  EXPECT_FALSE(popover->isVisible());
  // A sent note clears the field. Closing without sending, checked next, does not.
  EXPECT_TRUE(note->toPlainText().isEmpty());

  // Closed from outside, the field keeps what was typed.
  QTest::mouseClick(gaps[1], Qt::LeftButton);
  auto* second = gaps[1]->findChild<Popover*>("gapPopover");
  second->findChild<QPlainTextEdit*>("gapNote")->setPlainText("чернетка");
  second->close();
  QTest::mouseClick(gaps[1], Qt::LeftButton);
  // The pointer from the first opening is used again: a second click shows the same popover, which
  // is why the draft is still there.
  EXPECT_EQ(second->findChild<QPlainTextEdit*>("gapNote")->toPlainText(), "чернетка");
  second->close();
}

}  // namespace
}  // namespace nork
