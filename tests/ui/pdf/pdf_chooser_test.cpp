// The PDF choice of the meeting page: its rows, the texts it has the AI tool
// write first, one at a time, and the report it prints and opens.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoro/QCoroTask>
#include <QGraphicsOpacityEffect>
#include <QTest>

#include "core/stored_files.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "model_fixture.h"
#include "pdf_print.h"
#include "standin.h"
#include "tasks/items_store.h"
#include "ui/kit/chips.h"
#include "ui/pdf/pdf_chooser.h"

namespace nork::test {
namespace {

class PdfChooserTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    // The single answer given here is a default; a test that needs other answers, gates or a
    // failure replaces it through setSteps().
    tool = std::make_unique<StandIn>(StandIn::install(globals().claude, {StandIn::step("# Опис\n")}));
    txt = transcriber.transcript("2026-12-13 14-05 — Нарада «Бюджет» — відділ", "[00:01] Олена: бюджет\n");
    m->reload();
  }
  // Writes the file directly, so the chooser finds the text as already there and has no reason to
  // call the tool for it. A failed ASSERT leaves only this helper, not the test that called it.
  void describeAs(Kind kind, const QByteArray& text) const {
    ASSERT_TRUE(writeFileAtomic(descFile(txt, kind), text));
  }
  // The view is shown because the tests check isVisible() and send real mouse clicks. Put the
  // files in place before calling this.
  std::unique_ptr<PdfChooser> chooser() const {
    auto view = std::make_unique<PdfChooser>(*m, txt);
    view->show();
    return view;
  }
  // A checkbox reacts on its indicator and label, not over the whole width of a stretched row, so
  // the click goes 8 pixels from the left edge at half height instead of the centre.
  static void click(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
  }

  std::unique_ptr<StandIn> tool;
  // Path of the transcript; descFile, marksFile, saveItems and pdfFile all work from it.
  QString txt;
};

TEST_F(PdfChooserTest, RowsSayWhatIsThereWhatCanBeWrittenAndWhatIsEmpty) {
  describeAs(Kind::Long, "Довгий текст.");
  auto view = chooser();
  struct Row {
    PdfSection section;
    QString text;
    bool enabled;
    bool ticked;
  };
  // A tick does not follow from a text being there: the pick starts as Short, Problems and Tasks,
  // so Long has its text and is still unticked. The suffix tells the state: none when the text
  // exists, one when it can be written, another when the row is empty and disabled.
  const QList<Row> rows = {
      {PdfSection::Short, "Короткий опис (згенерую)", true, true},
      {PdfSection::Long, "Довгий опис", true, false},
      {PdfSection::Problems, "Проблеми (згенерую)", true, true},
      {PdfSection::Tasks, "Задачі й важливе (порожньо)", false, false},  // picked, yet nothing can fill it
      {PdfSection::Notes, "Примітки (порожньо)", false, false},
      {PdfSection::Transcript, "Транскрибація", true, false},
  };
  for (const Row& r : rows) {
    QCheckBox* box = view->row(r.section);
    EXPECT_EQ(box->text(), r.text);
    EXPECT_EQ(box->isEnabled(), r.enabled) << r.text.toStdString();
    EXPECT_EQ(box->isChecked(), r.ticked) << r.text.toStdString();
  }

  if (const QString folder = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !folder.isEmpty())
    view->grab().save(folder + "/pdf_chooser.png");

  // Marks to form tasks from make the tasks row available, and it was picked.
  Mark mark;
  mark.kind = "task";
  mark.t = 30;
  ASSERT_TRUE(writeFileAtomic(marksFile(txt), encodeMarks({mark})));
  // The marks file appeared after the view was built. The pick outlives the time the row was
  // disabled and shown unticked, so the tick comes back without a click.
  view->refresh();
  EXPECT_EQ(view->row(PdfSection::Tasks)->text(), "Задачі й важливе (згенерую)");
  EXPECT_TRUE(view->row(PdfSection::Tasks)->isChecked());

  const auto opacity = [&] {
    // The dimming lives in a graphics effect, apart from the enabled state, so both are checked.
    // The cast is unchecked and relies on the button carrying an opacity effect.
    return static_cast<QGraphicsOpacityEffect*>(view->createButton()->graphicsEffect())->opacity();
  };
  EXPECT_TRUE(view->createButton()->isEnabled());
  EXPECT_EQ(opacity(), 1.0);
  // One click on each of the three starting picks empties the set, which turns the button off; a
  // single row that needs no writing turns it on again below.
  for (PdfSection s : {PdfSection::Short, PdfSection::Problems, PdfSection::Tasks}) click(view->row(s));
  EXPECT_TRUE(view->picked().isEmpty());
  EXPECT_FALSE(view->createButton()->isEnabled());
  EXPECT_EQ(opacity(), 0.5);
  click(view->row(PdfSection::Transcript));
  EXPECT_EQ(view->picked(), QSet<PdfSection>{PdfSection::Transcript});
  EXPECT_TRUE(view->createButton()->isEnabled());
}

TEST_F(PdfChooserTest, MissingTextsAreWrittenInOrderAndAFailureStopsTheExport) {
  // One step answers one call, in order, and each waits at its gate until the test opens it, so
  // the busy line can be read in between. The second step is the one that fails.
  tool->setSteps({StandIn::gated("short", StandIn::step("Короткий опис зустрічі.")),
                  StandIn::gated("long", StandIn::step("", 1))});
  auto view = chooser();
  // From Short, Problems and Tasks, ticking Long and unticking Problems gives Short, Long and
  // Tasks.
  click(view->row(PdfSection::Long));
  click(view->row(PdfSection::Problems));
  // Tasks stay picked, though nothing can fill them: passed over without a word.
  ASSERT_EQ(view->picked(), (QSet<PdfSection>{PdfSection::Short, PdfSection::Long, PdfSection::Tasks}));

  QTest::mouseClick(view->createButton(), Qt::LeftButton);
  ASSERT_TRUE(tool->waitForCalls(1, 30000));
  EXPECT_EQ(view->busy(), "Nork AI пише: короткий опис…");
  EXPECT_FALSE(view->createButton()->isVisible());
  EXPECT_EQ(tool->calls().size(), 1);  // the second waits for the first
  if (const QString folder = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !folder.isEmpty())
    view->grab().save(folder + "/pdf_chooser_busy.png");
  tool->openGate("short");
  ASSERT_TRUE(tool->waitForCalls(2, 30000));
  EXPECT_EQ(view->busy(), "Nork AI пише: довгий опис…");
  // The second call has only just started and the first text is already on disk: each text is
  // saved before the next is asked for, not all at the end.
  EXPECT_EQ(readText(descFile(txt, Kind::Short)), "Короткий опис зустрічі.");
  tool->openGate("long");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->error().isEmpty(); }, 60000));
  EXPECT_EQ(view->error(), "Не вдалося: Довгий опис");
  EXPECT_EQ(view->busy(), "");
  EXPECT_TRUE(view->createButton()->isVisible());
  // The first text stays for the next try; no report was made.
  EXPECT_EQ(readText(descFile(txt, Kind::Short)), "Короткий опис зустрічі.");
  // The row has lost its suffix, so the rows were read again after the failure and the next try
  // will not write this text twice.
  EXPECT_EQ(view->row(PdfSection::Short)->text(), "Короткий опис");
  EXPECT_FALSE(QFileInfo::exists(m->pdfFile(txt)));
  if (const QString folder = qEnvironmentVariable("NORK_TEST_SNAPSHOTS"); !folder.isEmpty())
    view->grab().save(folder + "/pdf_chooser_failed.png");
}

TEST_F(PdfChooserTest, WithEveryTextThereTheReportIsPrintedAndOpened) {
  // Declared before the view, so it is destroyed after it.
  WebEngineEnv web;
  describeAs(Kind::Short, "Зустріч про бюджет відділу.");
  describeAs(Kind::Problems, "- **Брак техніки.** Клієнт чекає.");
  MeetItem task("task", true, "Купити ноутбуки", "", "Олена", "20.12.2026");
  // The same words as the bold lead of the Problems text above, without its full stop.
  task.problem = "Брак техніки";
  ASSERT_TRUE(saveItems(txt, {task}));
  // The chooser is built directly here, so the flag is raised by hand; otherwise the check that a
  // finished export lowers it would prove nothing.
  m->pdfOpen.set(true);
  auto view = chooser();

  QTest::mouseClick(view->createButton(), Qt::LeftButton);
  EXPECT_EQ(view->busy(), "Збираю PDF…");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->viewer().has_value(); }, 120000));
  // Runs pending deleteLater() deletions now, while the view and the web environment still exist.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_FALSE(m->pdfOpen());
  const QString pdf = m->pdfFile(txt);
  EXPECT_EQ(m->viewer()->files, QStringList{pdf});
  EXPECT_EQ(m->viewer()->index, 0);
  EXPECT_FALSE(m->viewer()->live);
  EXPECT_EQ(m->viewer()->web, std::nullopt);
  EXPECT_EQ(view->busy(), "");
  const QString text = poppler("pdftotext", pdf);
  EXPECT_TRUE(text.contains("Нарада «Бюджет» — відділ")) << text.toStdString();
  EXPECT_TRUE(text.contains("Купити ноутбуки"));
  EXPECT_TRUE(text.contains("Задачі й проблеми"));
}

TEST_F(PdfChooserTest, AFailedPrintSaysSoAndKeepsThePopoverOpen) {
  ScopedEnv module("NORK_TEST_WEB_MODULE", QFile::encodeName(home.file("нема/nork-web.so")));
  describeAs(Kind::Short, "Коротко.");
  m->pdfOpen.set(true);
  auto view = chooser();
  // Problems has no text, so it is unticked to keep the tool out. Short is there and Tasks has
  // nothing to fill it, which takes the export straight to the print that fails.
  click(view->row(PdfSection::Problems));
  QTest::mouseClick(view->createButton(), Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !view->error().isEmpty(); }, 30000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view->error(), "Не вдалося створити PDF");
  EXPECT_EQ(view->busy(), "");
  EXPECT_TRUE(m->pdfOpen());
  EXPECT_FALSE(m->viewer().has_value());
}

}  // namespace
}  // namespace nork::test
