// The Markdown each report section prints, read from the meeting's files.
#include <gtest/gtest.h>

#include "library/sections.h"
#include "library/timed_notes.h"
#include "library/transcript_turns.h"
#include "pdf/section_bodies.h"
#include "report_fixture.h"

namespace nork::test {
namespace {

using SectionBodies = ReportFixture;

// The tests write a meeting's files step by step and compare the Markdown that pdfBody returns for
// one section after each step. A section with nothing to print gives nullopt, not an empty string,
// so several tests check that before they write anything. The last ones cover which sections can
// be made and how titles map to sections.
TEST_F(SectionBodies, ShortWarnsOfUnnamedSpeakers) {
  // Speaker 1 talks twice but is one unnamed speaker, so the warning says 2. Without a description
  // there is no body, and the warning alone does not make one.
  put(txt, "[00:01] Спікер 1: так\n[00:05] Спікер 2: ні\n[00:09] Спікер 1: так\n");
  EXPECT_EQ(pdfBody(txt, PdfSection::Short), std::nullopt);
  describe(Kind::Short, "Опис.");
  EXPECT_EQ(pdfBody(txt, PdfSection::Short),
            "**Увага:** хто що казав визначено за змістом, не за голосом; спікерів без імені: 2.\n\nОпис.");
  put(txt, "[00:01] Олена: так\n");
  EXPECT_EQ(pdfBody(txt, PdfSection::Short), "Опис.");
}

TEST_F(SectionBodies, ProblemsGetTheirTaskLines) {
  EXPECT_EQ(pdfBody(txt, PdfSection::Problems), std::nullopt);
  describe(Kind::Problems, "Вступ.\n\n- **Брак.** Опис.\n- **Інша.** Текст.");
  MeetItem unformed("task", false, "Купити", "", "", "");
  unformed.problem = "Брак";
  MeetItem full = task("Замовити", "Олена", 0, "брак");
  // The unformed task is listed here, unlike in the tables, while the question is not, though its
  // text mentions the problem.
  items({unformed, full, MeetItem("question", true, "Чи брак?", "", "", "")});
  // Task lines follow their own problem, matched without regard to case or the full stop. A
  // problem without a task says so, and the brackets vanish when person and deadline are both
  // empty.
  EXPECT_EQ(pdfBody(txt, PdfSection::Problems),
            "Вступ.\n\n- **Брак.** Опис.\n- **Задача:** Купити\n- **Задача:** Замовити (Олена, " +
                today.toString("dd.MM.yyyy") + ")\n\n- **Інша.** Текст.\n- **Задача:** не призначена");
}

TEST_F(SectionBodies, TasksListEveryItem) {
  EXPECT_EQ(pdfBody(txt, PdfSection::Tasks), std::nullopt);
  MeetItem question("question", true, "Коли здача", "", "", "");
  question.t = 75;
  MeetItem important("important", false, "Бюджет", "Ліміт", "Олена", "01.02.2027");
  // 3725 seconds is 1 hour, 2 minutes and 5 seconds, hence 1:02:05; the hour is left out below
  // that, as in 1:15 for 75.
  important.t = 3725;
  items({question, important, MeetItem("task", true, "Звіт", "Деталь", "", "завтра")});
  // Items keep their saved order, formed or not. A deadline that is no date is printed as written,
  // and the empty detail of the question leaves a space at the line's end.
  EXPECT_EQ(pdfBody(txt, PdfSection::Tasks),
            "- **Питання, 1:15.** Коли здача. \n"
            "- **Важливо, 1:02:05.** Бюджет. Ліміт (хто: Олена, термін: 01.02.2027)\n"
            "- **Задача.** Звіт. Деталь (термін: завтра)");
}

TEST_F(SectionBodies, NotesBySectionAndUntimedLast) {
  EXPECT_EQ(pdfBody(txt, PdfSection::Notes), std::nullopt);
  put(globals().manualDir + "/" + stemOf(txt) + ".txt", "просто текст");
  EXPECT_EQ(pdfBody(txt, PdfSection::Notes), "просто текст");

  ASSERT_TRUE(
      saveTimedNotes(txt, {{65, "друга"}, {std::nullopt, "без часу"}, {5, "перша"}, {4000, "пізня"}}));
  EXPECT_EQ(pdfBody(txt, PdfSection::Notes),
            "- **0:05** перша\n- **1:05** друга\n- **1:06:40** пізня\n- без часу");

  Mark section;
  section.kind = "section";
  section.t = 60;
  section.text = "Бюджет";
  marks({section});
  // One mark at 60 seconds gives two sections, before and after it. The note at 5 falls into the
  // first, those at 65 and 4000 into the second. The first section's name is read back instead of
  // being fixed here.
  const QList<MeetSection> sections = sectionsOf(txt);
  ASSERT_EQ(sections.size(), 2);
  EXPECT_EQ(pdfBody(txt, PdfSection::Notes),
            "**Розділ 1. " + sections[0].name +
                ", 0:00–1:00**\n- **0:05** перша\n\n"
                "**Розділ 2. Бюджет, 1:00–кінець**\n- **1:05** друга\n- **1:06:40** пізня\n\n"
                "**Без тайм-коду**\n- без часу");
}

TEST_F(SectionBodies, TranscriptPrefersTheShapedText) {
  EXPECT_EQ(pdfBody(txt, PdfSection::Transcript), "[00:01] Олена: бюджет\n");
  // Once the shaped text exists it replaces the plain transcript, which is still on disk.
  put(shapedFile(txt), "**Олена:** бюджет");
  EXPECT_EQ(pdfBody(txt, PdfSection::Transcript), "**Олена:** бюджет");
  EXPECT_TRUE(hasPdfBody(txt, PdfSection::Transcript));
  EXPECT_FALSE(hasPdfBody(globals().folder + "/немає.txt", PdfSection::Transcript));
}

TEST_F(SectionBodies, WhatTheAiToolCanWrite) {
  for (PdfSection s : {PdfSection::Short, PdfSection::Long, PdfSection::Problems})
    EXPECT_TRUE(canMake(txt, s));
  // Tasks cannot be made yet because the meeting has no marks; the task mark saved below changes
  // that.
  for (PdfSection s : {PdfSection::Tasks, PdfSection::Notes, PdfSection::Transcript})
    EXPECT_FALSE(canMake(txt, s));
  Mark mark;
  mark.kind = "task";
  mark.t = 12;
  marks({mark});
  EXPECT_TRUE(canMake(txt, PdfSection::Tasks));
  EXPECT_EQ(pdfKind(PdfSection::Long), Kind::Long);
  // There is no description kind for tasks even now that canMake allows them, so the two answers
  // must be checked separately.
  EXPECT_EQ(pdfKind(PdfSection::Tasks), std::nullopt);
}

TEST(PdfSections, TitlesNameTheSections) {
  QStringList titles;
  for (PdfSection s : allPdfSections()) {
    titles << pdfSectionTitle(s);
    EXPECT_EQ(pdfSectionFrom(pdfSectionTitle(s)), s);
  }
  EXPECT_EQ(titles.join("|"), "Короткий опис|Довгий опис|Проблеми|Задачі й важливе|Примітки|Транскрибація");
  // The lookup is by exact title, so a lower-case first letter finds nothing.
  EXPECT_EQ(pdfSectionFrom("проблеми"), std::nullopt);
}

}  // namespace
}  // namespace nork::test
