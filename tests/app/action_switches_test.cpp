#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QProcess>
#include <QTest>

#include "closed_port.h"
#include "core/globals.h"
#include "core/kinds.h"
#include "core/settings.h"
#include "file_fixture.h"
#include "hotkeys/hotkey_registry.h"
#include "hub_stub.h"
#include "library/meeting_files.h"
#include "ocr_text.h"
#include "private_bus.h"
#include "program_run.h"
#include "standin.h"
#include "tasks/items_store.h"
#include "tasks/meet_item.h"
#include "temp_home.h"

namespace {

using nork::test::put;

// The real program: "--import" takes the two files, and "--generate" writes
// the short description of the newest meeting through the AI tool.
TEST(ActionSwitches, ImportBothFilesAndDescribeTheNewestMeeting) {
  nork::test::TempHome home;
  home.installGlobals();
  const nork::Globals& g = nork::globals();
  nork::test::StandIn tool =
      nork::test::StandIn::install(g.claude, {nork::test::StandIn::step("Коротко.\n")});
  const QString newest = put(g.folder + "/2025-03-07 10-00 — Планування.txt", "[00:01] Обговорили план.\n");
  const QString a = put(home.file("вхідні/перша нарада.txt"), "Перша нарада: текст.");
  const QString b = put(home.file("вхідні/друга нарада.txt"), "Друга нарада: текст.");

  nork::test::ProgramRun run({}, false, {"--import", a, b, "--generate"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();

  const QString described = nork::descFile(newest, nork::Kind::Short);
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(described); }, 120000));
  EXPECT_EQ(nork::test::bytesOf(described), QByteArray("Коротко.\n"));
  const auto calls = tool.calls();
  ASSERT_EQ(calls.size(), 1);
  EXPECT_EQ(calls[0].argv, QStringList({"-p", nork::Kind(nork::Kind::Short).prompt(), "--tools", "",
                                        "--no-session-persistence"}));
  EXPECT_EQ(calls[0].stdinData, QByteArray("[00:01] Обговорили план.\n"));

  // Both files became transcripts beside the one that was there.
  const auto texts = [&] {
    QStringList found;
    for (const QString& name : QDir(g.folder).entryList({"*.txt"}, QDir::Files)) {
      const auto bytes = nork::test::bytesOf(g.folder + "/" + name);
      if (bytes) found << QString::fromUtf8(*bytes);
    }
    found.sort();
    return found;
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return texts().size() == 3; }, 120000))
      << texts().join('|').toStdString();
  EXPECT_EQ(texts(),
            QStringList({"[00:01] Обговорили план.\n", "Друга нарада: текст.", "Перша нарада: текст."}));

  run.process.terminate();
  ASSERT_TRUE(run.waitForEnd());
  EXPECT_EQ(run.process.exitCode(), 0);
}

// A second start of the program as a person at a terminal makes it: what it
// printed on standard error and how it ended.
struct Ended {
  int code = -1;
  QString err;
};
Ended runToEnd(const QStringList& args,
               const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
               const QString& from = {}) {
  QProcess p;
  if (!from.isEmpty()) p.setWorkingDirectory(from);
  auto all = env;
  all.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(all);
  p.start(NORK_APP_PATH, args);
  if (!p.waitForFinished(60000)) {
    p.kill();
    p.waitForFinished(5000);
    return {};
  }
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardError())};
}

// The real program: "--pdf-test" prints the test meeting's report over
// whatever file was at the path, maps the web engine only for it, and keeps
// running.
TEST(ActionSwitches, PdfTestExportsTheTestMeeting) {
  nork::test::TempHome home;
  home.installGlobals();
  const nork::Globals& g = nork::globals();
  put(g.folder + "/2025-03-07 10-00 — Планування.txt", "[00:01] Інша нарада.\n");
  const QString t =
      put(g.folder + "/2025-03-06 12-03 — Нарада 120335 — бюджет.txt", "[00:01] Обговорили план.\n");
  put(nork::descFile(t, nork::Kind::Short), "Вирішили купити ноутбуки.");
  const QString out = put(home.file("звіти/тест — звіт.pdf"), "старий файл");

  QProcessEnvironment env;
  env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  nork::test::ProgramRun run(env, false, {"--pdf-test", out});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return nork::test::bytesOf(out).value_or("").startsWith("%PDF"); }, 120000));
  QProcess text;
  text.start("pdftotext", {out, "-"});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString printed = QString::fromUtf8(text.readAllStandardOutput());
  EXPECT_TRUE(printed.contains("Нарада 120335 — бюджет")) << printed.toStdString();
  EXPECT_TRUE(printed.contains("Вирішили купити ноутбуки."));
  EXPECT_TRUE(printed.contains("тест — звіт.pdf · створено"));
  EXPECT_EQ(run.process.state(), QProcess::Running);
}

// Without "--pdf-test" the running program never maps the web engine.
TEST(ActionSwitches, TheIdleProgramLeavesTheWebEngineOut) {
  nork::test::TempHome home;
  home.installGlobals();
  put(nork::globals().folder + "/2025-03-06 12-03 — Нарада 120335 — бюджет.txt", "[00:01] План.\n");
  nork::test::ProgramRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready"));
  QFile maps(QString("/proc/%1/maps").arg(run.process.processId()));
  ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
  EXPECT_FALSE(maps.readAll().contains("libQt6WebEngineCore"));
}

// A switch without the arguments it needs says so in Ukrainian and fails,
// before it opens any window or store.
TEST(ActionSwitches, ASwitchMissingItsArgumentsSaysWhatItNeedsAndFails) {
  nork::test::TempHome home;
  home.installGlobals();
  const struct {
    QStringList args;
    QString says;
  } cases[] = {
      {{"--snapshot", home.file("знімок.png")}, "--snapshot: потрібні шлях до файлу PNG і номер екрана"},
      {{"--snapshot"}, "--snapshot: потрібні"},
      {{"--snapshot", home.file("знімок.png"), "--generate"}, "--snapshot: потрібні"},
      {{"--panel-snapshot", home.file("панель.png")},
       "--panel-snapshot: потрібні шлях до файлу PNG і режим панелі"},
      {{"--hk-snapshot"}, "--hk-snapshot: потрібен шлях до файлу PNG"},
      {{"--clip-settings-snapshot"}, "--clip-settings-snapshot: потрібен шлях до файлу PNG"},
      {{"--shot-snapshot", home.file("редактор.png")}, "--shot-snapshot: потрібні два шляхи до файлів PNG"},
      {{"--shot-snapshot", home.file("редактор.png"), "--generate"}, "--shot-snapshot: потрібні"},
      {{"--qt-snapshot"}, "--qt-snapshot: потрібен шлях до файлу PNG"},
      {{"--pdf-test"}, "--pdf-test: потрібен шлях до файлу PDF"},
      {{"--tour-snapshot"}, "--tour-snapshot: потрібна тека для файлів PNG"},
      {{"--tour-snapshot", "--generate"}, "--tour-snapshot: потрібна тека"},
      {{"--bar-snapshot", home.file("бар.png")}, "--bar-snapshot: потрібні шлях до файлу PNG і край екрана"},
      {{"--card-snapshot"}, "--card-snapshot: потрібен шлях до файлу PNG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    const Ended ended = runToEnd(c.args);
    EXPECT_EQ(ended.code, 2);
    EXPECT_TRUE(ended.err.contains(c.says)) << ended.err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
}

// The hot-key settings drawn to a picture, with the user's own key on its cap,
// by a start that opens no window and ends by itself.
TEST(ActionSwitches, TheHotKeySettingsPictureIsDrawnAndTheProgramEnds) {
  nork::test::TempHome home;
  home.installGlobals();
  nork::HotKeys::set("clip", nork::HotKey{11, 0x1000, "Ctrl+B"});
  const QString out = home.file("знімки/клавіші — налаштування.png");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(out).path()));
  const Ended drawn = runToEnd({"--hk-snapshot", out});
  EXPECT_EQ(drawn.code, 0) << drawn.err.toStdString();
  const QImage picture(out);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 440);
  EXPECT_GT(picture.height(), 120);
  EXPECT_EQ(picture.pixelColor(3, 3), QColor(Qt::white));
  // Three key caps in a column at the same place: tinted, not white.
  int tinted = 0;
  for (int y = 0; y < picture.height(); ++y) tinted += picture.pixelColor(200, y) != QColor(Qt::white);
  EXPECT_GT(tinted, 3 * 15);
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
}

// The clipboard settings drawn to a picture at their window's size, on the
// dark panel colour, by a start that watches no clipboard and ends by itself.
TEST(ActionSwitches, TheClipboardSettingsPictureIsDrawnAndTheProgramEnds) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString out = home.file("знімки/буфер — налаштування.png");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(out).path()));
  const Ended drawn = runToEnd({"--clip-settings-snapshot", out});
  EXPECT_EQ(drawn.code, 0) << drawn.err.toStdString();
  const QImage picture(out);
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.width(), 460);
  EXPECT_GE(picture.height(), 600);
  EXPECT_EQ(picture.pixelColor(3, 3), QColor(0x18, 0x18, 0x18));
  EXPECT_FALSE(QFile::exists(home.file("whisper/clipboard/clip.json"))) << "no history was started";
}

// The help panel and every card of the tour, one picture each, by a start
// that shows no bar and ends by itself.
TEST(ActionSwitches, TheTourPicturesAreDrawnAndTheProgramEnds) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString folder = home.file("навчання — знімки");
  ASSERT_TRUE(QDir().mkpath(folder));
  const Ended drawn = runToEnd({"--tour-snapshot", folder});
  EXPECT_EQ(drawn.code, 0) << drawn.err.toStdString();
  QStringList expected{"help.png"};
  for (int i = 0; i < 8; ++i) expected << QStringLiteral("tour-%1.png").arg(i);
  QStringList written = QDir(folder).entryList(QDir::Files);
  written.sort();
  expected.sort();
  EXPECT_EQ(written, expected);
  QSize card;
  for (const QString& name : expected) {
    SCOPED_TRACE(name.toStdString());
    const QImage picture(QDir(folder).filePath(name));
    ASSERT_FALSE(picture.isNull());
    // The grey margin around a dark card.
    EXPECT_EQ(picture.pixelColor(2, 2).rgb(), qRgb(191, 191, 191));
    EXPECT_LT(picture.pixelColor(picture.width() / 2, 20).lightness(), 80);
    if (name.startsWith("tour")) card = picture.size();
  }
  EXPECT_EQ(card.width(), 330 + 24);
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
}

// The tour's pictures go into a folder that is there: a folder that is not
// is said, and the start fails.
TEST(ActionSwitches, TheTourPicturesIntoAMissingFolderFailWithAMessage) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString folder = home.file("немає такої теки/навчання");
  const Ended ended = runToEnd({"--tour-snapshot", folder});
  EXPECT_NE(ended.code, 0);
  EXPECT_TRUE(ended.err.contains("--tour-snapshot")) << ended.err.toStdString();
  EXPECT_TRUE(ended.err.contains(folder)) << ended.err.toStdString();
  EXPECT_FALSE(QDir(folder).exists());
}

// Of several picture switches the first in the launch's order runs alone: the
// quick task's before the hot keys' before the live panel's, wherever they
// stand on the line; a later switch lacking its values is not asked about.
TEST(ActionSwitches, OfSeveralPictureSwitchesTheFirstInOrderWins) {
  nork::test::TempHome home;
  home.installGlobals();
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
  env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
  env.insert("NORK_TEST_SHOT_HUB", "http://127.0.0.1:1");  // offline
  const QString keys = home.file("знімки/клавіші.png");
  const QString task = home.file("знімки/задача.png");
  const QString panel = home.file("знімки/панель.png");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(keys).path()));
  const struct {
    QStringList args;
    QString drawn;
  } cases[] = {
      {{"--panel-snapshot", panel, "dock", "--hk-snapshot", keys}, keys},
      {{"--hk-snapshot", keys, "--panel-snapshot"}, keys},
      {{"--panel-snapshot", panel, "dock", "--qt-snapshot", task}, task},
      {{"--qt-snapshot", task, "--panel-snapshot", panel}, task},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.join(' ').toStdString());
    for (const QString& out : {keys, task, panel}) QFile::remove(out);
    const Ended ended = runToEnd(c.args, env);
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    for (const QString& out : {keys, task, panel})
      EXPECT_EQ(QFile::exists(out), out == c.drawn) << out.toStdString();
  }
}

// The folders under the home, outside the desktop's own ones (settings,
// caches) that any Qt program may make.
QStringList dataFolders(const QString& home) {
  QStringList out;
  QDirIterator it(home, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString relative = QDir(home).relativeFilePath(it.next());
    if (!relative.startsWith('.')) out << relative;
  }
  out.sort();
  return out;
}

// A switch that draws a picture touches none of the user's data: it makes no
// folder of the workspace, whichever it is.
TEST(ActionSwitches, APictureSwitchMakesNoDataFolders) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString pictures = home.file("знімки — перевірка");
  ASSERT_TRUE(QDir().mkpath(pictures));
  const QString out = pictures + "/вигляд.png";
  const QStringList before = dataFolders(home.file(""));
  const QStringList cases[] = {
      {"--panel-snapshot", out, "dock"},
      {"--panel-snapshot", out, "compact", "600", "paused"},
      {"--hk-snapshot", out},
      {"--bar-snapshot", out, "left", "open"},
      {"--card-snapshot", out},
      {"--clip-settings-snapshot", out},
      {"--shot-snapshot", out, pictures + "/результат.png"},
      {"--tour-snapshot", pictures},
  };
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    const Ended ended = runToEnd(args);
    EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
    EXPECT_EQ(dataFolders(home.file("")), before);
  }
  EXPECT_FALSE(QFileInfo::exists(nork::globals().dataRoot + "/audio"));
  EXPECT_FALSE(QFileInfo::exists(nork::globals().folder));
}

// "--snapshot <file> 12" draws the board of all tasks as the table grouped by
// meeting, whichever mode of the board was used last.
TEST(ActionSwitches, TheBoardPictureIsTheTableWhateverModeWasUsedLast) {
  const auto board = [](const QString& lastMode) {
    nork::test::TempHome home;
    home.installGlobals();
    const QString t = put(nork::globals().folder + "/2025-03-07 10-00 — Нарада — бюджет відділу.txt",
                          "[00:01] Олена Коваль-Бойко: кошторис до пʼятниці.\n");
    const nork::MeetItem estimate("task", true, "Кошторис на обладнання — «Склад №2»", "",
                                  "Олена Коваль-Бойко", "20.03.2031");
    nork::MeetItem contract("task", true, "Договір з постачальником", "", "Богдан Іваненко", "21.03.2031");
    contract.status = QString(nork::state::blocked);
    EXPECT_TRUE(nork::saveItems(t, {estimate, contract}));
    nork::settings::taskMode.set(lastMode);
    const QString out = home.file("знімки — дошка/усі задачі.png");
    EXPECT_TRUE(QDir().mkpath(QFileInfo(out).path()));

    nork::test::ProgramRun run({}, false, {"--snapshot", out, "12"});
    QImage picture;
    EXPECT_TRUE(run.started() && QTest::qWaitFor([&] { return picture.load(out); }, 60000))
        << run.stages().join(' ').toStdString();
    run.process.terminate();
    EXPECT_TRUE(run.waitForEnd());
    // The sidebar aside: its hub line may still be asking when the picture is taken.
    const int board = picture.width() / 4;
    return picture.copy(board, 0, picture.width() - board, picture.height());
  };
  // The picture is taken a fixed 1.5 s after the start, which a loaded
  // machine can reach before the table has its tasks: each board is drawn
  // again until it matches one of the tables drawn so far, up to four times,
  // a table drawn beside each try. A board that opens on another mode
  // matches none, however often it is drawn.
  QList<QImage> tables{board("table")};
  ASSERT_FALSE(tables.first().isNull());
  for (const QString mode : {"kanban", "calendar", "proto"}) {
    SCOPED_TRACE(mode.toStdString());
    bool same = false;
    for (int attempt = 0; attempt < 4 && !same; ++attempt) {
      if (attempt > 0) tables << board("table");
      same = tables.contains(board(mode));
    }
    EXPECT_TRUE(same) << "the board is not the table";
  }
}

// The bar drawn alone: closed it is the orb only; open, the capsule of tiles.
TEST(ActionSwitches, TheBarPictureFollowsItsArguments) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString closed = home.file("бар — закритий.png");
  const QString open = home.file("бар — відкритий.png");
  const QString wave = home.file("бар — хвиля.png");
  ASSERT_EQ(runToEnd({"--bar-snapshot", closed, "left"}).code, 0);
  ASSERT_EQ(runToEnd({"--bar-snapshot", open, "left", "open"}).code, 0);
  ASSERT_EQ(runToEnd({"--bar-snapshot", wave, "bottom", "listen", "слово"}).code, 0);
  const QImage a(closed), b(open), c(wave);
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  ASSERT_FALSE(c.isNull());
  // The frame is the open bar's either way; only the open one paints the capsule.
  EXPECT_EQ(a.size(), b.size());
  EXPECT_GT(b.height(), b.width());
  const auto dark = [](const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x) n += img.pixelColor(x, y).lightness() < 60;
    return n;
  };
  EXPECT_GT(dark(b), 4 * dark(a));
  EXPECT_GT(dark(a), 100);  // the orb
  // At the bottom edge the wave lies along the bar.
  EXPECT_GT(c.width(), c.height());
}

// The AI result card drawn alone, at rest and while a revision runs.
TEST(ActionSwitches, TheCardPictureIsDrawnAndTheProgramEnds) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString still = home.file("картка — готова.png");
  const QString busy = home.file("картка — думає.png");
  ASSERT_EQ(runToEnd({"--card-snapshot", still}).code, 0);
  ASSERT_EQ(runToEnd({"--card-snapshot", busy, "busy"}).code, 0);
  const QImage a(still), b(busy);
  ASSERT_FALSE(a.isNull());
  ASSERT_FALSE(b.isNull());
  EXPECT_EQ(a.size(), b.size());
  // 468 wide in a margin of 10.
  EXPECT_EQ(a.width(), 488);
  // The card's navy ground, nearly opaque over the grey.
  const QColor ground = a.pixelColor(250, 14);
  EXPECT_NEAR(ground.red(), 19, 4);
  EXPECT_NEAR(ground.green(), 31, 4);
  EXPECT_NEAR(ground.blue(), 50, 4);
  EXPECT_NE(a, b);
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
}

// The screenshot editor over its sample picture and the finished selection
// with its four marks, drawn by a start that ends by itself.
TEST(ActionSwitches, TheScreenshotEditorPicturesAreDrawnAndTheProgramEnds) {
  nork::test::TempHome home;
  home.installGlobals();
  const QString editor = home.file("скріни/редактор — знімок.png");
  const QString result = home.file("скріни/результат — знімок.png");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(editor).path()));
  const Ended drawn = runToEnd({"--shot-snapshot", editor, result});
  EXPECT_EQ(drawn.code, 0) << drawn.err.toStdString();
  const QImage whole(editor);
  ASSERT_FALSE(whole.isNull());
  EXPECT_EQ(whole.size() / whole.devicePixelRatio(), QSize(1200, 760));
  const QImage picked(result);
  ASSERT_EQ(picked.size(), QSize(960, 600)) << "the 480 × 300 selection at scale 2";
  // The rectangle mark's left edge, in yellow, at (540, 290) of the screen.
  EXPECT_EQ(picked.pixelColor(480, 220).rgb(), QColor::fromRgbF(1.0f, 0.8f, 0.0f).rgb());
  // Inside the selection the editor shows the picture as it is; outside, dimmed.
  const auto at = [&](int x, int y) { return whole.pixelColor(QPoint(x, y) * whole.devicePixelRatio()); };
  EXPECT_NEAR(at(310, 190).lightness(), picked.pixelColor(20, 20).lightness(), 8);
  EXPECT_LT(at(1190, 10).lightness(), 140) << "the gradient there is about 200 light, dimmed about 110";
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
}

// The words tesseract reads in a picture, in Ukrainian.
QString wordsIn(const QString& picture) {
  return nork::test::ocrText(picture, {"-l", "ukr"});
}

// The quick task panel drawn to a picture by a fresh start that opens no
// other window and ends by itself. The first page after the start really is
// asked of the hub, and its script's own request arrives; the picture shows
// the page's text. Without a hub, it shows the notice of that, text and all.
TEST(ActionSwitches, TheQuickTaskPictureShowsTheHubsPageOrWhatFailed) {
  nork::test::TempHome home;
  home.installGlobals();
  nork::test::HubStub hub;
  ASSERT_TRUE(hub.isListening());
  hub.on("/nork-chat.html", nork::test::HubReply::raw(
                                200,
                                "<!doctype html><meta charset='utf-8'><body style='margin:0;background:#fff;"
                                "color:#000;font:bold 56px sans-serif;padding:40px'>ЗАДАЧА"
                                "<script>fetch('/seen?page=1')</script></body>",
                                "text/html; charset=utf-8"));
  const nork::test::ClosedPort away;
  const struct {
    const char* name;
    QString hub;
    QString says;
    int pages;
  } cases[] = {
      {"first start", hub.base(), "ЗАДАЧА", 1},
      {"second start", hub.base(), "ЗАДАЧА", 1},
      {"third start", hub.base(), "ЗАДАЧА", 1},
      {"no hub", QStringLiteral("http://127.0.0.1:%1").arg(away.port()), "Немає", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub.clearRequests();
    const QString out = home.file(QStringLiteral("знімки/задача — %1.png").arg(c.name));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(out).path()));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    env.insert("NORK_TEST_SHOT_HUB", c.hub);
    const Ended drawn = runToEnd({"--qt-snapshot", out}, env);
    EXPECT_EQ(drawn.code, 0) << drawn.err.toStdString();
    EXPECT_EQ(hub.requestsTo("/nork-chat.html").size(), c.pages);
    EXPECT_EQ(hub.requestsTo("/seen").size(), c.pages) << "the page's script asked the hub itself";
    const QImage picture(out);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(400, 440));
    EXPECT_TRUE(wordsIn(out).contains(c.says)) << wordsIn(out).toStdString();
  }
  EXPECT_FALSE(QFile::exists(nork::globals().libraryFile));
}

// While a copy runs, "--import" from a terminal hands it the files, which it
// imports; a picture of the live panel is still drawn; switches that only a
// start of its own can carry out say so and fail. Over the session bus and,
// without one, over the running copy's socket.
TEST(ActionSwitches, WhileACopyRunsImportHandsItTheFiles) {
  for (const bool withBus : {true, false}) {
    SCOPED_TRACE(withBus ? "session bus" : "socket");
    nork::test::TempHome home;
    home.installGlobals();
    const nork::Globals& g = nork::globals();
    nork::test::PrivateBus bus;
    ASSERT_TRUE(bus.isRunning());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (withBus)
      env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    else
      env.remove("DBUS_SESSION_BUS_ADDRESS");
    nork::test::ProgramRun first(env);
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.waitForStage("ready")) << first.stages().join(' ').toStdString();

    const QString a = put(home.file("вхідні/нарада — понеділок.txt"), "Нарада в понеділок: текст.");
    const QString b = put(home.file("вхідні/нарада — вівторок.txt"), "Нарада у вівторок: текст.");
    // Given as a terminal user gives them: relative to where the start was made.
    const Ended handed = runToEnd({"--import", "нарада — понеділок.txt", b}, env, home.file("вхідні"));
    EXPECT_EQ(handed.code, 0) << handed.err.toStdString();
    const auto texts = [&] {
      QStringList found;
      for (const QString& name : QDir(g.folder).entryList({"*.txt"}, QDir::Files))
        if (const auto bytes = nork::test::bytesOf(g.folder + "/" + name)) found << QString::fromUtf8(*bytes);
      found.sort();
      return found;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return texts().size() == 2; }, 60000))
        << texts().join('|').toStdString();
    EXPECT_EQ(texts(), QStringList({"Нарада в понеділок: текст.", "Нарада у вівторок: текст."}));
    Q_UNUSED(a);

    const QString panel = home.file("панель.png");
    const Ended drawn = runToEnd({"--panel-snapshot", panel, "dock", "600"}, env);
    EXPECT_EQ(drawn.code, 0) << drawn.err.toStdString();
    EXPECT_EQ(QImage(panel).height(), 600);

    const Ended refused = runToEnd({"--snapshot", home.file("знімок.png"), "0"}, env);
    EXPECT_EQ(refused.code, 1);
    EXPECT_TRUE(refused.err.contains("Nork уже працює; --snapshot діє лише під час власного запуску"))
        << refused.err.toStdString();
    EXPECT_FALSE(QFile::exists(home.file("знімок.png")));
    EXPECT_EQ(first.process.state(), QProcess::Running);
  }
}

}  // namespace
