#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QAction>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <thread>

#include "app/app.h"
#include "app/live_panel_window.h"
#include "audio_fixtures.h"
#include "child_guard.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "hub_stub.h"
#include "large_clip_history.h"
#include "machine_pace.h"
#include "model/model.h"
#include "platform/mic_chunk_writer.h"
#include "program_run.h"
#include "recorder/audio_finish.h"
#include "recorder/recording_names.h"
#include "recorder_peer.h"
#include "result_checks.h"
#include "scripted_dialogs.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

class Quitting : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    app = std::make_unique<App>();
    app->setExit([this] { ++exits; });
    app->launch();
  }
  // A quit test that called the finishing off leaves it possible for the next.
  void TearDown() override {
    app.reset();
    AudioFinish::resumeAfterCallOff();
  }
  void record() { app->model().recorder->started.set(QDateTime::currentDateTime()); }
  // A recording with one chunk on disk, as the recorder leaves it after a few seconds.
  void recordChunk() {
    Recorder& r = *app->model().recorder;
    r.name = "20260307 101500-Nork.m4a";
    r.part.set(1);
    ASSERT_TRUE(QDir().mkpath(Recorder::tmpDir()));
    test::writeAudio(r.partURL(1), ffmpeg::AudioFormat::Adts, test::tone(44100, 1, 2.0, 440, 0.3));
    RecorderPeer::rec(r) = std::make_unique<OpenChunk>();
    record();
  }
  QString joined() const { return globals().audioDir + "/20260307 101500-Nork.aac"; }
  // A SIGTERM the main thread does not take within the program's grace ends
  // this very process, as it ends the program; on a starved machine the
  // launch's own work could hold the main thread that long. So the signal
  // comes once that work is done.
  static testing::AssertionResult launchLanded() {
    if (test::untilMainThreadQuiet()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the main thread was still busy a minute after the launch";
  }

  // A "Зупинити й вийти" that ended without the recording's audio made, as it
  // should on a machine that starved the join past its grace: at the grace,
  // with the chunks left for the next start. A machine that gave the join its
  // CPU has the audio made by then.
  testing::AssertionResult calledOffOnAStarvedMachine(qint64 exitedMs) {
    const double pace = test::machineStretch();
    if (pace < 2)
      return testing::AssertionFailure() << "the recording's audio was not made by the exit, " << exitedMs
                                         << " ms after the answer, on a machine at pace " << pace;
    if (exitedMs < stopQuitGraceMs - 50)
      return testing::AssertionFailure() << "ended " << exitedMs << " ms after the answer, within the grace";
    if (!QFileInfo::exists(app->model().recorder->partURL(1)))
      return testing::AssertionFailure() << "the first chunk went without the recording's audio";
    std::printf("called off at %lld ms on a machine at pace %.1f\n", exitedMs, pace);
    return testing::AssertionSuccess();
  }

  // The writer of a chunk that is already complete on disk.
  struct OpenChunk : ChunkWriter {
    bool prepare() override { return true; }
    bool record() override { return true; }
    void pause() override {}
    void stop() override {}
    bool isRecording() const override { return true; }
  };

  test::TempHome home;
  std::unique_ptr<App> app;
  int exits = 0;
};

TEST_F(Quitting, WithoutARecordingQuitsWithoutAsking) {
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  EXPECT_TRUE(app->requestQuit());
  EXPECT_EQ(exits, 1);
  EXPECT_TRUE(alerts.alerts.isEmpty());
}

TEST_F(Quitting, DuringARecordingAsksAndOnlyTheSecondButtonQuits) {
  recordChunk();
  for (int answer : {0, -1}) {  // "Лишитись", or the alert closed
    test::ScriptedDialogs alerts;
    alerts.alertAnswer = answer;
    EXPECT_FALSE(app->requestQuit());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].message, "Іде запис наради");
    EXPECT_EQ(alerts.alerts[0].info, "Зупинити запис і вийти з Nork?");
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList({"Лишитись", "Зупинити й вийти"}));
  }
  EXPECT_EQ(exits, 0);
  EXPECT_TRUE(app->model().recorder->started().has_value());
  EXPECT_FALSE(QFileInfo::exists(joined()));

  // "Зупинити й вийти": the recording's audio is joined before the process may end.
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 1;
  bool joinedAtExit = false;
  qint64 exitedMs = 0;
  QElapsedTimer asked;
  app->setExit([&] {
    ++exits;
    joinedAtExit = QFileInfo::exists(joined());
    exitedMs = asked.elapsed();
  });
  asked.start();
  EXPECT_TRUE(app->requestQuit());
  ASSERT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 30000));
  if (joinedAtExit) {
    const auto audio = test::decodeAudio(joined());
    ASSERT_TRUE(audio.has_value()) << joined().toStdString();
    EXPECT_NEAR(audio->pcm.seconds(), 2.0, 0.1);
    EXPECT_FALSE(QFileInfo::exists(app->model().recorder->partURL(1)));
  } else {
    EXPECT_TRUE(calledOffOnAStarvedMachine(exitedMs));
  }
  EXPECT_TRUE(app->requestQuit()) << "decided once";
  EXPECT_EQ(exits, 1);
}

// "Зупинити й вийти" joins the recording off the main thread: the program
// goes on answering while the join waits for its last chunk, and ends once
// the recording's audio is made. The chunk is a pipe the test ends only once
// the quit request has returned, so a join on the main thread would hold the
// request until the writer gives up. All but its last byte is written ahead,
// so what the join does after that fits the real grace on a loaded machine.
TEST_F(Quitting, StopAndQuitJoinsTheRecordingWhileTheProgramGoesOnAnswering) {
  recordChunk();
  Recorder& r = *app->model().recorder;
  r.part.set(2);
  const QString second = r.partURL(2);
  ASSERT_EQ(::mkfifo(QFile::encodeName(second).constData(), 0600), 0);
  const QString source = home.file("друга частина — запис.aac");
  test::writeAudio(source, ffmpeg::AudioFormat::Adts, test::tone(44100, 1, 1.0, 660, 0.3));
  const QByteArray rest = test::bytesOf(source).value_or(QByteArray());
  ASSERT_FALSE(rest.isEmpty());
  std::atomic<bool> go = false;
  std::thread writer([&] {
    const QDeadlineTimer limit(20000);
    int fd = -1;
    // The reader opens the pipe only when the join reaches it.
    while (fd < 0 && !limit.hasExpired()) {
      fd = ::open(QFile::encodeName(second).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) QThread::msleep(10);
    }
    if (fd < 0) return;
    ::fcntl(fd, F_SETFL, 0);
    const auto write = [&](qsizetype from, qsizetype to) {
      for (qsizetype at = from; at < to;) {
        const ssize_t n = ::write(fd, rest.constData() + at, size_t(to - at));
        if (n <= 0) return;
        at += n;
      }
    };
    write(0, rest.size() - 1);
    while (!go && !limit.hasExpired()) QThread::msleep(10);
    write(rest.size() - 1, rest.size());
    ::close(fd);
  });
  const auto join = qScopeGuard([&] {
    go = true;
    writer.join();
  });

  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 1;
  bool joinedAtExit = false;
  qint64 exitedMs = 0;
  QElapsedTimer asked;
  app->setExit([&] {
    ++exits;
    joinedAtExit = QFileInfo::exists(joined());
    exitedMs = asked.elapsed();
  });
  asked.start();
  EXPECT_TRUE(app->requestQuit());
  const qint64 answeredMs = asked.elapsed();
  EXPECT_LT(answeredMs, 1000) << "the quit request held the main thread " << answeredMs << " ms";
  EXPECT_EQ(exits, 0) << "ended before the recording's audio was made";
  // The main loop runs meanwhile: a timer of the window's fires.
  bool answered = false;
  QTimer::singleShot(0, app->window(), [&] { answered = true; });
  EXPECT_TRUE(QTest::qWaitFor([&] { return answered; }, 5000));
  go = true;
  ASSERT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 30000));
  if (!joinedAtExit) {
    EXPECT_TRUE(calledOffOnAStarvedMachine(exitedMs));
    return;
  }
  const auto audio = test::decodeAudio(joined());
  ASSERT_TRUE(audio.has_value()) << joined().toStdString();
  EXPECT_NEAR(audio->pcm.seconds(), 3.0, 0.15);
  EXPECT_FALSE(QFileInfo::exists(r.partURL(1)));
  EXPECT_FALSE(QFileInfo::exists(second));
}

// "Зупинити й вийти" while the recording's last chunk is still coming (a pipe
// the test holds): the join gets the real grace, is then called off, and the
// program ends within 2 s of the click, the App's own teardown included;
// the chunks stay for the next start and no half-joined file is left.
TEST_F(Quitting, StopAndQuitEndsWithinTheBoundWhileTheJoinWaits) {
  recordChunk();
  Recorder& r = *app->model().recorder;
  r.part.set(2);
  const QString first = r.partURL(1);
  const QString second = r.partURL(2);
  ASSERT_EQ(::mkfifo(QFile::encodeName(second).constData(), 0600), 0);
  std::atomic<bool> go = false;
  std::thread writer([&] {
    int fd = -1;
    while (fd < 0 && !go) {
      fd = ::open(QFile::encodeName(second).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd < 0) QThread::msleep(10);
    }
    while (!go) QThread::msleep(10);
    if (fd < 0) return;
    const QByteArray some(4096, '\0');
    [[maybe_unused]] const ssize_t n = ::write(fd, some.constData(), size_t(some.size()));
    ::close(fd);
  });
  auto release = qScopeGuard([&] {
    go = true;
    writer.join();
  });

  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 1;
  const double paceBefore = test::machineStretch();
  QElapsedTimer clicked;
  clicked.start();
  EXPECT_TRUE(app->requestQuit());
  ASSERT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 60000)) << "the quit never ended";
  const qint64 leftMs = clicked.elapsed();
  app.reset();
  const qint64 endedMs = clicked.elapsed();
  const double pace = std::min(test::quitStretchCap, std::max(paceBefore, test::machineStretch()));
  const qint64 bound = qint64(double(quitBoundMs) * pace);
  std::printf("stop and quit: the loop left %lld ms, the App gone %lld ms after the click (bound %lld ms)\n",
              leftMs, endedMs, bound);
  EXPECT_GE(leftMs, stopQuitGraceMs - 50) << "the join did not get its grace";
  EXPECT_LT(endedMs, bound);
  EXPECT_TRUE(AudioFinish::calledOff());

  go = true;
  writer.join();
  release.dismiss();
  ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
  const QStringList left = QDir(Recorder::tmpDir()).entryList(QDir::Files | QDir::Hidden | QDir::System);
  EXPECT_TRUE(QFileInfo::exists(first)) << left.join(", ").toStdString();
  EXPECT_TRUE(left.filter(".join-").isEmpty()) << left.join(", ").toStdString();
  EXPECT_FALSE(QFileInfo::exists(joined()));
}

TEST_F(Quitting, SigtermDuringARecordingQuitsWithoutAsking) {
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  record();
  ASSERT_TRUE(launchLanded());
  ::raise(SIGTERM);
  EXPECT_TRUE(QTest::qWaitFor([this] { return exits == 1; }, 3000));
  EXPECT_TRUE(alerts.alerts.isEmpty());
}

// SIGTERM ends the event loop without the question, and on the way out the
// chunk being recorded is closed, so the next start finds it complete.
TEST_F(Quitting, SigtermDuringARecordingClosesTheChunkOnTheWayOut) {
  struct WatchedChunk : OpenChunk {
    explicit WatchedChunk(bool& closed) : closed_(closed) {}
    ~WatchedChunk() override { closed_ = true; }
    void stop() override { closed_ = true; }
    bool& closed_;
  };
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  bool closed = false;
  RecorderPeer::rec(*app->model().recorder) = std::make_unique<WatchedChunk>(closed);
  record();
  ASSERT_TRUE(launchLanded());
  app->setExit([] { QCoreApplication::exit(0); });
  QTimer::singleShot(0, [] { ::raise(SIGTERM); });
  QTimer stuck;  // the loop ends on its own well before this
  stuck.setSingleShot(true);
  QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  stuck.start(60000);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_TRUE(closed);
  EXPECT_TRUE(alerts.alerts.isEmpty());
}

// Whatever asks Qt to quit goes through the same guard instead of ending the loop.
TEST_F(Quitting, AQtQuitRequestIsGuarded) {
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  record();
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
  EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.alerts.size() == 1; }, 3000));
  EXPECT_EQ(exits, 0);
  QTest::qWait(50);  // the loop still runs: a quit that got through would end every wait at once
  EXPECT_TRUE(app->window() != nullptr);
}

// A log-out asks for data first; the session's quit then ends a recording
// without the question, but a log-out that was cancelled leaves the next quit
// to the user again.
TEST_F(Quitting, TheSessionsWordHoldsForOneQuit) {
  record();
  {
    test::ScriptedDialogs alerts;  // "Лишитись"
    alerts.alertAnswer = 0;
    app->sessionWillEnd();  // the user then cancels the log-out
    EXPECT_FALSE(app->requestQuit());
    EXPECT_EQ(alerts.alerts.size(), 1);
    QEvent quit(QEvent::Quit);  // a later quit through Qt asks too
    QCoreApplication::sendEvent(qApp, &quit);
    EXPECT_TRUE(QTest::qWaitFor([&] { return alerts.alerts.size() == 2; }, 3000));
    EXPECT_EQ(exits, 0);
  }
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;
  app->sessionWillEnd();  // this time the session ends
  QEvent quit(QEvent::Quit);
  QCoreApplication::sendEvent(qApp, &quit);
  EXPECT_TRUE(QTest::qWaitFor([&] { return exits == 1; }, 3000));
  EXPECT_TRUE(alerts.alerts.isEmpty());
}

// "Сховати Nork" hides every window, the live panel too; bringing the
// application back shows what was shown and nothing else.
TEST_F(Quitting, HideTakesEveryWindowAndActivationBringsThemBack) {
  QMainWindow* w = app->window();
  QAction* hide = w->menuBar()->actions()[0]->menu()->actions()[0];
  ASSERT_EQ(hide->text(), "Сховати Nork");

  app->livePanel(true);
  QWidget* panel = app->panel();
  ASSERT_TRUE(panel->isVisible());
  hide->trigger();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(panel->isVisible());
  app->reopen();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(panel->isVisible());

  // The main window closed before: hiding takes only the panel, and both come back.
  w->close();
  hide->trigger();
  EXPECT_FALSE(panel->isVisible());
  app->reopen();
  EXPECT_TRUE(w->isVisible());
  EXPECT_TRUE(panel->isVisible());

  // The recording ended while hidden: its panel is gone and stays gone.
  hide->trigger();
  app->livePanel(false);
  app->reopen();
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(app->panel(), nullptr);
}

// The sizes are the content's: the menu bar comes on top of them.
TEST_F(Quitting, TheContentAreaHasTheWindowSizes) {
  QMainWindow* w = app->window();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->centralWidget()->size(), QSize(1180, 760));
  w->resize(200, 200);
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->centralWidget()->size() == QSize(1120, 620); }, 3000))
      << w->centralWidget()->width() << "x" << w->centralWidget()->height();
}

TEST_F(Quitting, MenusAndTheirKeys) {
  struct Item {
    QString title;
    QKeySequence keys;
  };
  const QList<QPair<QString, QList<Item>>> expected = {
      {"Nork",
       {{"Сховати Nork", QKeySequence("Ctrl+H")}, {"", {}}, {"Вийти з Nork", QKeySequence("Ctrl+Q")}}},
      {"Правка",
       {{"Скасувати", QKeySequence("Ctrl+Z")},
        {"Повторити", QKeySequence("Ctrl+Shift+Z")},
        {"", {}},
        {"Вирізати", QKeySequence("Ctrl+X")},
        {"Копіювати", QKeySequence("Ctrl+C")},
        {"Вставити", QKeySequence("Ctrl+V")},
        {"Вибрати все", QKeySequence("Ctrl+A")}}},
      {"Вікно", {{"Згорнути", QKeySequence("Ctrl+M")}, {"Закрити", QKeySequence("Ctrl+W")}}},
  };
  const QList<QAction*> menus = app->window()->menuBar()->actions();
  ASSERT_EQ(menus.size(), expected.size());
  for (qsizetype i = 0; i < menus.size(); ++i) {
    EXPECT_EQ(menus[i]->text(), expected[i].first);
    ASSERT_NE(menus[i]->menu(), nullptr);
    const QList<QAction*> items = menus[i]->menu()->actions();
    ASSERT_EQ(items.size(), expected[i].second.size()) << expected[i].first.toStdString();
    for (qsizetype j = 0; j < items.size(); ++j) {
      EXPECT_EQ(items[j]->isSeparator(), expected[i].second[j].title.isEmpty());
      EXPECT_EQ(items[j]->text(), expected[i].second[j].title);
      EXPECT_EQ(items[j]->shortcut(), expected[i].second[j].keys);
    }
  }
}

TEST_F(Quitting, KeysOfTheMainWindow) {
  QMainWindow* w = app->window();
  auto* edit = new QLineEdit(w->centralWidget());
  edit->show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  edit->setFocus();
  QTest::keyClicks(edit, "meeting");
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(edit->text(), "");
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(edit->text(), "meeting");
  edit->deselect();
  w->menuBar()->actions()[1]->menu()->actions()[6]->trigger();  // "Вибрати все" reaches the focused field
  EXPECT_EQ(edit->selectedText(), "meeting");

  QTest::keyClick(w, Qt::Key_M, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([w] { return w->isMinimized(); }, 2000));
  app->reopen();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));

  // Closing keeps the window and the process; reopening shows the same window.
  QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
  EXPECT_FALSE(w->isVisible());
  EXPECT_EQ(exits, 0);
  app->reopen();
  EXPECT_EQ(app->window(), w);
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));

  QTest::keyClick(w, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(exits, 1);
}

// Every JSON file the program left under the home reads whole.
QStringList halfWritten(const QString& home) {
  QStringList bad;
  QDirIterator it(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (!path.endsWith(".json")) continue;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || QJsonDocument::fromJson(f.readAll()).isNull()) bad << path;
  }
  return bad;
}

// The real program ends cleanly on SIGTERM, whenever in the launch it comes:
// sent at once (the program starts with it blocked, as a launcher may do, so
// it is pending when the program's own code begins), then after each step.
TEST(AppProcess, EndsCleanlyOnSigtermAtAnyMomentOfTheLaunch) {
  for (const QString moment : {"", "caught", "globals", "application", "ready"}) {
    SCOPED_TRACE(moment.isEmpty() ? "at once" : moment.toStdString());
    test::TempHome home;
    test::ProgramRun run({}, true);
    ASSERT_TRUE(run.started());
    if (!moment.isEmpty()) {
      ASSERT_TRUE(run.waitForStage(moment)) << run.stages().join(' ').toStdString();
    }
    run.process.terminate();
    ASSERT_TRUE(run.waitForEnd());
    EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process.exitCode(), 0);
    EXPECT_TRUE(halfWritten(home.path()).isEmpty()) << halfWritten(home.path()).join(' ').toStdString();
  }
}

// The bar's warm-up waits for a speech server that is still loading when the
// session ends: the program ends within seconds instead of waiting out every
// readiness check of the server (minutes).
TEST(AppProcess, EndsOnSigtermWhileTheSpeechServerStillLoads) {
  test::TempHome home;
  test::HubStub speech;
  ASSERT_TRUE(speech.isListening());
  speech.on("/", test::HubReply::gated("loaded", test::HubReply::error("loading", 503)));
  home.write("whisper/models/ggml-large-v3-turbo.bin", "");
  QJsonObject silent = test::StandIn::step("");
  silent["readStdin"] = false;
  silent["sleepMs"] = 600000;
  const test::StandIn server =
      test::StandIn::install(home.file("whisper/src/build/bin/whisper-server"), {silent});
  const auto reap = qScopeGuard([&] {
    for (const test::StandInCall& call : server.calls()) ::kill(pid_t(call.pid), SIGKILL);
  });

  QProcessEnvironment env;
  env.insert("NORK_TEST_SPEECH_PORT", QString::number(speech.port()));
  test::ProgramRun run(env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  // It has started the server and asks it again and again.
  ASSERT_TRUE(server.waitForCalls(1, 60000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return speech.requestsTo("/").size() >= 2; }, 60000));

  run.process.terminate();
  EXPECT_TRUE(run.waitForEnd(20000)) << "still running 20 s after SIGTERM";
  EXPECT_EQ(run.process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.process.exitCode(), 0);
}

// A large clipboard history is still being read when the session ends: the
// reading is called off, so the program ends within 2 s and leaves the file
// as it was.
TEST(AppProcess, EndsOnSigtermDuringALargeHistoryLoad) {
  constexpr qint64 quitWithinMs = 2000;
  test::TempHome home;
  const QString path = home.file("whisper/clipboard/clip.json");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
  const qint64 size = test::writeLargeClipHistory(path, 2000, 130000);
  ASSERT_GT(size, qint64(400) << 20);

  test::ProgramRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  ASSERT_FALSE(run.stages().contains("history")) << "read before the signal: the test's history is too small";
  const std::string during = "the load of a " + std::to_string(size >> 20) + " MB history";
  EXPECT_TRUE(test::endsOnSigtermWithin(run, quitWithinMs, during.c_str()));
  EXPECT_FALSE(run.waitForStage("history", 0)) << "the reading ended before the program";
  EXPECT_EQ(QFileInfo(path).size(), size);
}

// A recording an earlier run left unfinished is joined and mixed at the next
// start, off the main thread. A SIGTERM while its long system track is being
// mixed calls the mix off: the program ends within 2 s, and what was
// recorded stays where the start after finds it.
TEST(AppProcess, EndsOnSigtermWhileALeftRecordingIsFinished) {
  constexpr qint64 quitWithinMs = 2000;
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty())
    GTEST_FAIL() << "ffmpeg is not installed (scripts/deps.sh installs it)";
  test::TempHome home;
  home.installGlobals();
  const QString tmp = recorderTmpDir();
  ASSERT_TRUE(QDir().mkpath(tmp));
  const QString base = QStringLiteral("2026-03-02 10-00 — Нарада з бюджету");
  const auto make = [](const QStringList& args) {
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
    return ffmpeg.waitForFinished(300000) && ffmpeg.exitCode() == 0;
  };
  // A short microphone chunk beside half an hour of the call's other side.
  ASSERT_TRUE(make({"-f", "lavfi", "-i", "sine=frequency=220:sample_rate=44100:duration=3", "-ac", "1",
                    "-c:a", "aac", "-b:a", "128k", "-f", "adts", tmp + "/" + base + ".p001.aac"}));
  ASSERT_TRUE(make({"-f", "lavfi", "-i", "sine=frequency=330:sample_rate=48000:duration=1800", "-ac", "2",
                    "-c:a", "pcm_s16le", "-f", "caf", tmp + "/" + base + ".sys.caf"}));

  test::ProgramRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(tmp + "/" + base + ".mix.m4a").size() > 0; }, 60000))
      << "no mix began: " << QDir(tmp).entryList(QDir::Files | QDir::Hidden).join(", ").toStdString();
  EXPECT_TRUE(test::endsOnSigtermWithin(run, quitWithinMs, "the mix of a left recording", 120000));
  const QStringList left = QDir(tmp).entryList(QDir::Files | QDir::Hidden);
  EXPECT_TRUE(left.contains(base + ".mic.aac")) << left.join(", ").toStdString();
  EXPECT_TRUE(left.contains(base + ".sys.caf")) << left.join(", ").toStdString();
  EXPECT_FALSE(left.contains(base + ".mix.m4a")) << "a half-made mix stays behind";
  EXPECT_FALSE(QFileInfo::exists(globals().audioDir + "/" + base + ".m4a"));
}

// SIGTERM while the main thread is held (it never returns to an event loop)
// and a left recording is being mixed: the watcher takes the signal, calls
// the mix off and ends the process within the bound with status 0, and the
// mix's half-made file is gone while the recording's material stays. The AI
// tool's work folder goes too, as at a normal end.
TEST(QuitWatcher, SigtermWithTheMainThreadHeldCallsTheMixOffAndEnds) {
  test::TempHome home;
  home.installGlobals();
  const QString tmp = recorderTmpDir();
  ASSERT_TRUE(QDir().mkpath(tmp));
  const QString base = QStringLiteral("2026-03-02 10-00 — Нарада з бюджету");
  test::writeAudio(tmp + "/" + base + ".p001.aac", ffmpeg::AudioFormat::Adts,
                   test::tone(44100, 1, 3.0, 220, 0.3));
  test::writeAudio(tmp + "/" + base + ".sys.caf", ffmpeg::AudioFormat::Caf16,
                   test::tone(48000, 2, 3.0, 330, 0.3));
  // The call's side began two hours in: the mix codes two hours, far longer than any quit.
  ASSERT_OK(AudioFinish::writeSysTrackInfo(AudioFinish::sysInfoPath(tmp, base), {7200, 0.3}));

  QProcess probe;
  probe.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  test::dieWithTest(probe);
  probe.start(NORK_QUIT_PROBE, {});
  ASSERT_TRUE(probe.waitForStarted(30000));
  QByteArray said;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        said += probe.readAllStandardOutput();
        return said.contains("mixing\n") || probe.state() == QProcess::NotRunning;
      },
      120000));
  ASSERT_TRUE(said.contains("mixing\n")) << "no mix began";
  const QString aiFolder = QString::fromUtf8(said).section('\n', 0, 0).section(' ', 2);
  ASSERT_TRUE(QFileInfo(aiFolder).isDir()) << said.toStdString();

  EXPECT_TRUE(test::endsOnSigtermWithin(probe, quitBoundMs, "a mix with the main thread held"));
  EXPECT_FALSE(QFileInfo::exists(aiFolder)) << "the AI tool's work folder stayed behind";
  const QStringList left = QDir(tmp).entryList(QDir::Files | QDir::Hidden);
  EXPECT_FALSE(left.contains(base + ".mix.m4a")) << "a half-made mix stays behind";
  EXPECT_TRUE(left.contains(base + ".mic.aac")) << left.join(", ").toStdString();
  EXPECT_TRUE(left.contains(base + ".sys.caf")) << left.join(", ").toStdString();
  EXPECT_FALSE(QFileInfo::exists(globals().audioDir + "/" + base + ".m4a"));
}

}  // namespace
}  // namespace nork
