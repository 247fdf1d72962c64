// The printer: an A4 landscape PDF from the report's HTML, with the web engine
// loaded only now, and an honest outcome.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>
#include <iostream>

#include <QElapsedTimer>

#include "core/globals.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "pdf/pdf_maker.h"
#include "pdf/report_document.h"
#include "pdf_print.h"
#include "tasks/items_store.h"

namespace nork::test {
namespace {

// The tests print real HTML through startPdf and judge the result by the outcome callback and by
// what pdfinfo and pdftotext read from the file. The fixture's print() passes the HTML through a
// callback, spins the event loop until the outcome arrives and then runs the queued deletions. A
// test that needs two prints at once, or wants to see the file name handed to the HTML callback,
// calls startPdf itself and has to do that waiting on its own.
class PdfMakerTest : public ::testing::Test {
 protected:
  // Prints through the current maker and waits for its outcome.
  std::optional<bool> print(const QString& html, const QString& dest) {
    // Empty until the callback runs, so a wait that times out returns nullopt, which equals
    // neither true nor false in the callers' checks.
    std::optional<bool> outcome;
    startPdf(
        dest, [&](const QString&) { return html; }, [&](bool ok) { outcome = ok; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 120000));
    // Objects queued with deleteLater are destroyed here, before the caller looks at what is left,
    // for example at PdfMaker::current().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return outcome;
  }

  // Declared before the home, so it is set up first and torn down last.
  WebEngineEnv web;
  TempHome home;
};

TEST_F(PdfMakerTest, ALongReportIsSeveralA4LandscapePages) {
  // An earlier test in the same process may already have loaded the engine, so the check that
  // building HTML does not load it runs only if it was absent at the start.
  const bool before = mapped("libQt6WebEngineCore");
  QString html = "<!doctype html><meta charset=\"utf-8\"><h1>Нарада — бюджет відділу</h1>";
  for (int i = 0; i < 400; ++i) html += "<p>Рядок " + QString::number(i) + " розмови про бюджет.</p>";
  html += "<p>Задача: купити ноутбуки</p>";
  if (!before) {
    EXPECT_FALSE(mapped("libQt6WebEngineCore"));
  }
  const QString dest = home.file("Звіти — 2026/Нарада «бюджет».pdf");
  // The print does not create missing folders (NoFileWrittenIsAFailure relies on that), so the
  // test makes this one.
  QDir().mkpath(QFileInfo(dest).path());
  ASSERT_TRUE(QFile(dest).open(QIODevice::WriteOnly));  // an older report, replaced
  EXPECT_EQ(print(html, dest), true);
  EXPECT_TRUE(mapped("libQt6WebEngineCore"));
  EXPECT_EQ(PdfMaker::current(), nullptr);

  const QString info = poppler("pdfinfo", dest);
  // A4 landscape, 841.89 × 595.28 points, as near as the web engine's
  // 300-dpi page grid comes to it (841.92 × 594.96).
  const QRegularExpressionMatch size =
      QRegularExpression("Page size:\\s+([\\d.]+) x ([\\d.]+) pts \\(A4\\)").match(info);
  ASSERT_TRUE(size.hasMatch()) << info.toStdString();
  // The width comes first, which is what makes the page landscape. With the engine's grid the
  // differences are 0.03 and 0.32 points, both inside the half-point tolerance.
  EXPECT_NEAR(size.captured(1).toDouble(), 841.89, 0.5);
  EXPECT_NEAR(size.captured(2).toDouble(), 595.28, 0.5);
  const int pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
  EXPECT_GT(pages, 3) << info.toStdString();
  const QString text = poppler("pdftotext", dest, {"-layout"});
  // The heading opens the report and the task closes it, so finding both shows that neither end
  // was lost across the pages.
  EXPECT_TRUE(text.contains("Нарада — бюджет відділу"));
  EXPECT_TRUE(text.contains("Задача: купити ноутбуки"));
}

// A three-hour meeting with every section: the report runs to many pages and
// holds the meeting's title and its tasks. Prints how long the print took.
TEST_F(PdfMakerTest, AThreeHourMeetingWithEverySection) {
  home.installGlobals("stev");
  const QString txt = globals().folder + "/2026-12-13 12-03 — Нарада — бюджет відділу.txt";
  QString transcript;
  // One line every 6 seconds gives 10800 / 6 = 1800 lines. The last has t = 10794, which prints as
  // 02:59:54, the stamp looked for in the PDF at the end.
  for (int t = 0; t < 3 * 3600; t += 6)
    transcript += QString("[%1:%2:%3] Олена: обговорили бюджет, план продажу і техніку на %4 грн.\n")
                      .arg(t / 3600, 2, 10, QChar('0'))
                      .arg(t / 60 % 60, 2, 10, QChar('0'))
                      .arg(t % 60, 2, 10, QChar('0'))
                      .arg(t);
  ASSERT_TRUE(writeFileAtomic(txt, transcript.toUtf8()));
  ASSERT_TRUE(writeFileAtomic(descFile(txt, Kind::Short), "Команда обговорила бюджет. Далі план."));
  ASSERT_TRUE(writeFileAtomic(descFile(txt, Kind::Long), "# Хід\nДовгий опис."));
  ASSERT_TRUE(writeFileAtomic(descFile(txt, Kind::Problems), "- **Брак техніки.** Немає ноутбуків."));
  MeetItem task("task", true, "Купити ноутбуки", "", "Олена", "20.12.2026");
  // Names the bold problem of the description without its full stop, and the match still holds.
  task.problem = "Брак техніки";
  ASSERT_TRUE(saveItems(txt, {task}));

  QElapsedTimer clock;
  // Started before pdfHtml, so the time shown covers building the HTML as well as printing it. It
  // is only printed, never checked.
  clock.start();
  const QString html =
      pdfHtml({"Нарада — бюджет відділу", "Нарада", {"Власник"}}, txt, allPdfSections(), "звіт.pdf");
  const QString dest = home.file("звіт.pdf");
  EXPECT_EQ(print(html, dest), true);
  std::cout << "three-hour meeting: " << clock.elapsed() << " ms to the PDF" << std::endl;

  const QString info = poppler("pdfinfo", dest);
  EXPECT_GT(QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt(), 20) << info.toStdString();
  const QString text = poppler("pdftotext", dest);
  EXPECT_TRUE(text.contains("Нарада — бюджет відділу"));
  EXPECT_TRUE(text.contains("Купити ноутбуки"));
  EXPECT_TRUE(text.contains("[02:59:54] Олена"));
}

// A word longer than a line breaks inside the page wherever it stands, and
// no letter of it is cut off at the page's edge.
TEST_F(PdfMakerTest, ALongUnbrokenWordWrapsInsideThePage) {
  home.installGlobals("stev");
  const QString letters = "абвгґдеєжзиіїйклмнопрстуфхцчшщьюя";
  // Repeats the alphabet up to 300 letters from a chosen start: word(0) begins with "а", word(5)
  // with "д". The three words have equal length but different starts, so one cannot be found in
  // place of another.
  const auto word = [&](int from) {
    QString out;
    for (int i = 0; out.size() < 300; ++i) out += letters[(from + i) % letters.size()];
    return out;
  };
  const QString inTitle = word(0), inText = word(5), inTranscript = word(11);
  const QString txt = globals().folder + "/2026-12-13 12-03 — Нарада — довгі слова.txt";
  ASSERT_TRUE(writeFileAtomic(txt, ("[00:00:05] Олена: " + inTranscript + "\n").toUtf8()));
  ASSERT_TRUE(writeFileAtomic(descFile(txt, Kind::Short), ("Команда обговорила " + inText + ".").toUtf8()));
  const QString html =
      pdfHtml({"Нарада " + inTitle, "Нарада", {"Власник"}}, txt, allPdfSections(), "звіт.pdf");
  const QString dest = home.file("звіт — довгі слова.pdf");
  ASSERT_EQ(print(html, dest), true);

  // The lines of a wrapped word joined again.
  QString text = poppler("pdftotext", dest);
  text.remove(QRegularExpression("\\s"));
  // The whole 300-letter word must match, so a single letter lost at the edge of any line fails
  // the check.
  for (const QString& w : {inTitle, inText, inTranscript})
    EXPECT_TRUE(text.contains(w)) << w.left(12).toStdString();
}

TEST_F(PdfMakerTest, NoFileWrittenIsAFailure) {
  const QString html = "<!doctype html><p>Звіт</p>";
  EXPECT_EQ(print(html, home.file("немає такої теки/звіт.pdf")), false);
  EXPECT_FALSE(QFileInfo::exists(home.file("немає такої теки")));
  // A folder where the file should be cannot be replaced by it.
  const QString taken = home.file("зайнято.pdf");
  // The folder inside makes the target a directory with contents, which must survive the failed
  // print.
  QDir().mkpath(taken + "/всередині");
  EXPECT_EQ(print(html, taken), false);
  EXPECT_TRUE(QFileInfo(taken).isDir());
}

TEST_F(PdfMakerTest, WithoutTheWebEngineNothingIsWrittenAndTheCallerHears) {
  // Points the module path at a file that does not exist. The outcome must still arrive as false,
  // or print() would sit out its whole two-minute wait.
  ScopedEnv module("NORK_TEST_WEB_MODULE", QFile::encodeName(home.file("нема/nork-web.so")));
  const QString dest = home.file("звіт.pdf");
  EXPECT_EQ(print("<p>Звіт</p>", dest), false);
  EXPECT_FALSE(QFileInfo::exists(dest));
}

TEST_F(PdfMakerTest, AReplacedMakerStillReports) {
  std::optional<bool> first;
  std::optional<bool> second;
  startPdf(
      home.file("перший.pdf"), [](const QString&) { return QString("<p>1</p>"); },
      [&](bool ok) { first = ok; });
  startPdf(
      home.file("другий.pdf"), [](const QString&) { return QString("<p>2</p>"); },
      [&](bool ok) { second = ok; });
  // No event loop has run since the two calls, so the first print was given its false inside the
  // second startPdf.
  EXPECT_EQ(first, false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.has_value(); }, 120000));
  EXPECT_EQ(second, true);
  // Checked again once the second print is done: its success must not reach the first caller.
  EXPECT_EQ(first, false);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PdfMakerTest, TheFileNameGoesIntoTheHtml) {
  QString asked;
  std::optional<bool> outcome;
  startPdf(
      home.file("Нарада 13.12 бюджет.pdf"),
      [&](const QString& name) {
        asked = name;
        return QString("<p>1</p>");
      },
      [&](bool ok) { outcome = ok; });
  // Read before any waiting, so startPdf asks for the HTML at once. It passes the bare file name,
  // without the folder but with the extension and inner dots kept.
  EXPECT_EQ(asked, "Нарада 13.12 бюджет.pdf");
  ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 120000));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace nork::test
