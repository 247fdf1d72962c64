// The report of a three-hour meeting with every section, from its files to
// the PDF in place, once the web engine runs: a first small report starts it,
// as the user's first report of the day would.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <optional>

#include "core/globals.h"
#include "core/stored_files.h"
#include "library/meeting_files.h"
#include "pdf/pdf_maker.h"
#include "pdf/report_document.h"
#include "tasks/items_store.h"

namespace {

// Whether the printer wrote the file; nothing after two minutes.
std::optional<bool> printed(const QString& dest, const std::function<QString(const QString&)>& html) {
  // Stays empty until the callback reports, which lets the caller tell a timeout from a print that
  // failed.
  std::optional<bool> outcome;
  QEventLoop loop;
  nork::startPdf(dest, html, [&](bool ok) {
    outcome = ok;
    loop.quit();
  });
  // The loop is the timer's context object, so a timer still pending when this function returns is
  // dropped with the loop.
  QTimer::singleShot(120000, &loop, &QEventLoop::quit);
  // The callback may have run already inside startPdf(); quit() does nothing to a loop not yet
  // running, so exec() would then wait out the full two minutes.
  if (!outcome) loop.exec();
  // Deletes what was handed to deleteLater() now, so that one report's leftovers are not cleared
  // away during the next.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return outcome;
}

void BM_PdfReport3h(benchmark::State& state) {
  QTemporaryDir dir;
  const QString home = dir.path() + QStringLiteral("/Домівка — Олена");
  QDir().mkpath(home);
  // The web engine keeps nothing of the user's; the program itself turns its
  // sandbox off only as root.
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
  // These have to be set before the first print below, since that is what starts the web engine in
  // this process.
  qputenv("XDG_CACHE_HOME", QFile::encodeName(home + "/.cache"));
  qputenv("XDG_DATA_HOME", QFile::encodeName(home + "/.local/share"));
  nork::StartInput in;
  in.env = {{"NORK_HOME", home}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
  in.realHome = home;
  nork::installGlobals(nork::computeGlobals(in));
  QDir().mkpath(nork::globals().folder);

  const QString txt = nork::globals().folder + "/2026-12-13 12-03 — Нарада — бюджет відділу.txt";
  // One line every 6 s over 10800 s makes 1800 lines; t = 3726 is stamped 01:02:06.
  QString transcript;
  for (int t = 0; t < 3 * 3600; t += 6)
    transcript += QStringLiteral("[%1:%2:%3] Олена: обговорили бюджет, план продажу і техніку на %4 грн.\n")
                      .arg(t / 3600, 2, 10, QChar('0'))
                      .arg(t / 60 % 60, 2, 10, QChar('0'))
                      .arg(t % 60, 2, 10, QChar('0'))
                      .arg(t);
  QString problems;
  QList<nork::MeetItem> items;
  // Each task names its problem by the same words as the bold heading, without the full stop, so
  // all 40 problems have a task that refers to them.
  for (int i = 0; i < 40; ++i) {
    problems += QStringLiteral("- **Проблема %1.** Бракує техніки для відділу продажу.\n").arg(i);
    nork::MeetItem task("task", i % 3 == 0, QStringLiteral("Купити ноутбуки, партія %1").arg(i), "", "Олена",
                        "20.12.2026");
    task.problem = QStringLiteral("Проблема %1").arg(i);
    items.append(task);
  }
  // The files are written in turn and the first failure skips the rest, so nothing is timed on an
  // incomplete meeting.
  if (!nork::writeFileAtomic(txt, transcript.toUtf8()) ||
      !nork::writeFileAtomic(nork::descFile(txt, nork::Kind::Short),
                             "Команда обговорила бюджет. Далі план.") ||
      !nork::writeFileAtomic(
          nork::descFile(txt, nork::Kind::Long),
          QStringLiteral("# Хід\n%1").arg(QStringLiteral("Довгий опис розмови. ").repeated(400)).toUtf8()) ||
      !nork::writeFileAtomic(nork::descFile(txt, nork::Kind::Problems), problems.toUtf8()) ||
      !nork::saveItems(txt, items)) {
    state.SkipWithError("the meeting's files could not be written");
    return;
  }

  // This print is not timed: it takes the engine's start out of the figures. Comparing with true
  // rejects both a failed print and a timeout.
  const QString warm = home + "/перший звіт.pdf";
  if (printed(warm, [](const QString&) {
        return QStringLiteral("<!doctype html><meta charset=\"utf-8\"><p>Звіт</p>");
      }) != true) {
    state.SkipWithError("the web engine did not print");
    return;
  }
  const QString dest = home + "/Звіт — Нарада — бюджет відділу.pdf";
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    // The HTML is built from the meeting's files inside the callback, so reading them counts in
    // the measured time along with the printing.
    const std::optional<bool> ok = printed(dest, [&](const QString& fileName) {
      return nork::pdfHtml({"Нарада — бюджет відділу", "Нарада", {"Власник", "Олена"}}, txt,
                           nork::allPdfSections(), fileName);
    });
    // Manual time is given in seconds, hence the division of nanoseconds; the wait for the result
    // and the deferred deletes in printed() are included.
    state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    if (ok != true) {
      state.SkipWithError("the report was not printed");
      return;
    }
  }
  // Every iteration prints to the same path, so this is the size of the last report.
  state.counters["pdf_kb"] = double(QFile(dest).size()) / 1024.0;
}
// UseManualTime() makes the reported figure the one passed to SetIterationTime().
BENCHMARK(BM_PdfReport3h)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
