// The whole report document: its head, tiles and sections.
#include <gtest/gtest.h>

#include "pdf/report_document.h"
#include "report_fixture.h"

namespace nork::test {
namespace {

// The tests build the whole report as one HTML string and compare it with literal markup. html()
// reads the meeting files that the base fixture wrote for txt and adds a fixed head and creation
// time, so the output does not depend on the clock. The tests change the files through the
// fixture's helpers first and call html() after. sectionsOf() cuts off everything up to the end of
// the tiles where only the sections matter.
class ReportDocument : public ReportFixture {
 protected:
  QString html(const QList<PdfSection>& sections, const QString& fileName = "звіт.pdf") const {
    return pdfHtml(head, txt, sections, fileName, QDateTime(today, QTime(9, 7)));
  }
  // The sections text: everything after the tiles.
  static QString sectionsOf(const QString& doc) {
    // The last tile's label is followed by its value and then three closing tags, for the value,
    // the tile and the row of tiles. They are 18 characters long, so the text after them starts
    // with the first section.
    const qsizetype last = doc.indexOf("Найближчий дедлайн");
    return doc.mid(doc.indexOf("</div></div></div>", last) + 18);
  }

  // The title carries angle brackets, an ampersand and quotes: the first two kinds must come out
  // escaped, the quotes as they are.
  ReportHead head{"Нарада <Бюджет> & \"план\"", "Синхрон", {"Власник", "Олена"}};
};

TEST_F(ReportDocument, HeadStampAndTilesByteForByte) {
  const QString doc = html({});
  const QString headEnd = "<div class=\"top\"><h1>";
  // Counted in UTF-8 bytes, not characters. The style sheet lies within this part, so a change of
  // its length changes the number too.
  EXPECT_EQ(doc.left(doc.indexOf(headEnd) + headEnd.size()).toUtf8().size(), 2817);
  EXPECT_TRUE(doc.contains(reportCss() + "</style>"));
  // A line added to the style sheet means a new count here as well as a new byte size above.
  EXPECT_EQ(reportCss().count(u'\n'), 28);
  EXPECT_TRUE(reportCss().endsWith("table.grid td.miss{color:#dc2626;font-weight:600}\n"));
  // The meeting's date comes from the file name (2026-12-13 14-05), the stamp from the time passed
  // in. With no sections the document ends right after the tiles.
  EXPECT_TRUE(doc.endsWith(
      "<h1>Нарада &lt;Бюджет&gt; &amp; \"план\"</h1><div>13.12.2026, 14:05 · учасники: Власник, "
      "Олена</div></div>\n"
      "<div class=\"stamp\">звіт.pdf · створено 14.12.2026, 09:07</div><div class=\"tiles\">"
      "<div class=\"tile\"><div class=\"tl\">Тип</div><div class=\"tv\">Синхрон</div></div>"
      "<div class=\"tile\"><div class=\"tl\">Задач</div><div class=\"tv\">0</div></div>"
      "<div class=\"tile\"><div class=\"tl\">Людей</div><div class=\"tv\">0</div></div>"
      "<div class=\"tile\"><div class=\"tl\">Найближчий дедлайн</div><div class=\"tv\">—</div></div></div>"))
      << doc.mid(2800).toStdString();
}

TEST_F(ReportDocument, AStemWithoutADateStartsTheLineWithTheParticipants) {
  txt = globals().folder + "/Нотатки.txt";
  put(txt, "текст");
  // The date is simply empty, and the separator before the participants stays.
  EXPECT_TRUE(html({}).contains("</h1><div> · учасники: Власник, Олена</div>"));
}

TEST_F(ReportDocument, TilesCountPeopleAndFindTheNearestDeadline) {
  // The unformed task is not counted, so there are 3 tasks, and its deadline of today is ignored.
  // Yesterday's is past, so the nearest one is 5 days ahead.
  items({task("Одна", "Олена", -1), task("Друга", "Олена", 5), task("Третя", "", 9),
         MeetItem("task", false, "Несформована", "", "Ігор", today.toString("dd.MM.yyyy"))});
  const QString doc = html({});
  EXPECT_TRUE(doc.contains("<div class=\"tl\">Задач</div><div class=\"tv\">3</div>"));
  EXPECT_TRUE(doc.contains("<div class=\"tl\">Людей</div><div class=\"tv\">2</div>"));
  EXPECT_TRUE(doc.contains("<div class=\"tv\">" + today.addDays(5).toString("dd.MM.yyyy") + "</div>"));
  // Today itself still counts as a coming deadline.
  items({task("Сьогодні", "Олена", 0), task("Без дати", "Олена", std::nullopt)});
  EXPECT_TRUE(html({}).contains("<div class=\"tv\">" + today.toString("dd.MM.yyyy") + "</div>"));
}

TEST_F(ReportDocument, SectionsInOrderWithTheProblemsPageRule) {
  describe(Kind::Short, "Коротко.");
  describe(Kind::Problems, "- **Брак техніки.** Клієнт чекає.");
  items({task("Купити", "Олена", 1, "Брак техніки")});

  // Problems first: no page break, and the tasks section goes into it.
  const QString alone = sectionsOf(html({PdfSection::Problems, PdfSection::Tasks}));
  EXPECT_TRUE(alone.startsWith("<section><h2>Задачі й проблеми</h2><div class=\"keep\">"))
      << alone.toStdString();
  EXPECT_EQ(alone.count("<section"), 1);
  EXPECT_FALSE(alone.contains("Задачі й важливе"));

  // The same problems section gets the page-break class as soon as another section stands before
  // it.
  const QString after = sectionsOf(html({PdfSection::Short, PdfSection::Problems}));
  EXPECT_TRUE(
      after.startsWith("<section><h2>Короткий опис</h2><div class=\"lead\">Коротко.</div></section>"
                       "<section class=\"newpage\"><h2>Задачі й проблеми</h2>"))
      << after.toStdString();
  EXPECT_TRUE(after.endsWith("</section>"));

  const QString tasks = sectionsOf(html({PdfSection::Tasks}));
  EXPECT_TRUE(tasks.startsWith("<section><h2>Задачі й важливе</h2><div class=\"person\">"));
}

TEST_F(ReportDocument, EmptySectionsLeaveNoTrace) {
  const QString none = html({});
  EXPECT_TRUE(none.endsWith("<div class=\"tv\">—</div></div></div>"));
  // The first five sections are all but the transcript, which the fixture always writes and which
  // would therefore show up.
  EXPECT_EQ(html(allPdfSections().mid(0, 5)), none);  // no description, items or notes

  // Items but no formed task: the tasks section is there with an empty body.
  items({MeetItem("question", true, "Питання", "", "", "")});
  EXPECT_TRUE(html({PdfSection::Tasks}).endsWith("<section><h2>Задачі й важливе</h2></section>"));
}

TEST_F(ReportDocument, TranscriptLinesEachAParagraph) {
  // The blank line must stay as an empty paragraph, and the angle brackets must come out escaped.
  put(txt, "[00:01] Олена: <так>\n\nкінець");
  EXPECT_TRUE(html({PdfSection::Transcript})
                  .endsWith("<section><h2>Транскрибація</h2><p class=\"tr\">[00:01] Олена: &lt;так&gt;</p>"
                            "<p class=\"tr\"></p><p class=\"tr\">кінець</p></section>"));
}

}  // namespace
}  // namespace nork::test
