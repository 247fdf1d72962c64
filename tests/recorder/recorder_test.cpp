// The recorder's lifecycle, chunk rotation and guard, with doubles for the
// microphone, the system audio, the clock and free disk space; finishing is
// the real one on real files.

#include <gtest/gtest.h>
#include <QTest>
#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <atomic>
#include <future>
#include <thread>

#include "core/defaults.h"
#include "core/globals.h"
#include "recorder/recorder.h"
#include "recorder/recorder_doubles.h"
#include "recorder/sys_tap.h"
#include "support/audio_fixtures.h"
#include "support/recorder_peer.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

using namespace nork;
using namespace nork::test;

namespace {

const QString kBase = "20260307 101500-Nork";
const QString kStem = QString::fromUtf16(u"2026-03-07 10-15 — Запис Nork 101500");

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals(); }

  RecorderSeams seams() {
    RecorderSeams s;
    s.now = clock.fn();
    s.newWriter = [this](const QString& path) -> std::unique_ptr<ChunkWriter> {
      writers->made << path;
      return std::make_unique<FakeWriter>(path, writers);
    };
    s.newSystemAudio = [this] { return std::make_unique<FakeSystemAudio>(audio); };
    s.askMic = [this](std::function<void(bool)> answer) {
      ++questions;
      if (answerAtOnce)
        answer(true);
      else
        pendingAnswers << answer;
    };
    s.freeBytes = [this](const QString&) { return free; };
    s.play = [this](const QString& sound) { sounds << sound; };
    s.badge = [this](const QString& badge) { badges << badge; };
    s.keepAwake = [this](const QString& reason) {
      awakeReasons << reason;
      return std::make_shared<int>(0);
    };
    s.watchWake = [this](std::function<void()> woke) {
      wakeCallback = std::move(woke);
      return std::make_shared<int>(0);
    };
    return s;
  }

  std::unique_ptr<Recorder> make() {
    auto r = std::make_unique<Recorder>(seams());
    r->onState = [this](bool on) { states << on; };
    return r;
  }

  // Runs the event loop until `done` holds.
  static bool settle(const std::function<bool()>& done, int ms = 5000) { return QTest::qWaitFor(done, ms); }

  // Starts a recording through toggle, as a hot key does.
  std::unique_ptr<Recorder> recording() {
    auto r = make();
    r->toggle();
    settle([&] { return r->started().has_value(); });
    return r;
  }

  QString tmp(const QString& name) const { return globals().audioDir + "/tmp/" + name; }

  TempHome home;
  FakeClock clock;
  std::shared_ptr<WriterLog> writers = std::make_shared<WriterLog>();
  std::shared_ptr<AudioLog> audio = std::make_shared<AudioLog>();
  bool answerAtOnce = true;
  int questions = 0;
  QList<std::function<void(bool)>> pendingAnswers;
  std::optional<qint64> free = qint64(50'000'000'000);
  QStringList sounds, badges, awakeReasons;
  std::function<void()> wakeCallback;
  QList<bool> states;
  ScriptedDialogs asks;
};

TEST_F(RecorderTest, BeginNamesTheRecordingAndStartsEverythingOnce) {
  auto r = make();
  r->error.set("old failure");
  r->marks.set({Mark{}});
  r->toggle();
  EXPECT_FALSE(r->started()) << "the microphone answer is handled on a later turn";
  ASSERT_TRUE(settle([&] { return r->started().has_value(); }));

  EXPECT_EQ(r->name, kBase + ".aac");
  EXPECT_EQ(r->base(), kBase);
  EXPECT_EQ(r->stem, kStem);
  EXPECT_EQ(r->partURL(1), tmp(kBase + ".p001.aac"));
  EXPECT_EQ(r->partURL(1000), tmp(kBase + ".p1000.aac"));
  EXPECT_EQ(Recorder::sysURL(kBase), tmp(kBase + ".sys.caf"));
  EXPECT_EQ(writers->made, QStringList{tmp(kBase + ".p001.aac")});
  EXPECT_EQ(r->part(), 1);
  EXPECT_TRUE(r->error().isEmpty());
  EXPECT_TRUE(r->marks().isEmpty());
  EXPECT_EQ(r->secNotes(), QStringList{QString()});
  EXPECT_EQ(RecorderPeer::micStart(*r), clock.at);
  EXPECT_EQ(sounds, QStringList{"Tink"});
  EXPECT_EQ(badges, QStringList{"●"});
  EXPECT_EQ(awakeReasons, QStringList{"Запис наради"});
  EXPECT_TRUE(wakeCallback);
  EXPECT_EQ(states, QList<bool>{true});
  ASSERT_TRUE(RecorderPeer::guardTimer(*r) && RecorderPeer::partTimer(*r));
  EXPECT_EQ(RecorderPeer::guardTimer(*r)->interval(), 5000);
  EXPECT_EQ(RecorderPeer::partTimer(*r)->interval(), 10 * 60 * 1000) << "\"partMinutes\" absent gives 10";
  EXPECT_FALSE(RecorderPeer::sys(*r)) << "system audio is off by default";

  openDefaults()->setValue("partMinutes", 1);
  r->planNext();
  EXPECT_EQ(RecorderPeer::partTimer(*r)->interval(), 60 * 1000);

  wakeCallback();
  EXPECT_EQ(r->warning(), "Компʼютер засинав, до " +
                              QLocale().toString(clock.at.time(), QLocale::ShortFormat) +
                              " є пауза в записі");
}

TEST_F(RecorderTest, OneMicrophoneQuestionAtATimeAndADenialLeavesItIdle) {
  answerAtOnce = false;
  auto r = make();
  r->start();
  r->start();
  r->toggle();
  EXPECT_EQ(questions, 1) << "a second start while the question is out is refused";
  ASSERT_EQ(pendingAnswers.size(), 1);
  pendingAnswers[0](true);
  ASSERT_TRUE(settle([&] { return r->started().has_value(); }));
  r->begin();  // as a stray second answer would
  EXPECT_EQ(writers->made.size(), 1);
  EXPECT_EQ(states, QList<bool>{true});

  auto denied = make();
  denied->start();
  ASSERT_EQ(pendingAnswers.size(), 2);
  pendingAnswers[1](false);
  ASSERT_TRUE(settle([&] { return !denied->error().isEmpty(); }));
  EXPECT_EQ(denied->error(),
            "Немає доступу до мікрофона: Налаштування системи → Конфіденційність і безпека → Мікрофон");
  EXPECT_FALSE(denied->started());
  denied->start();
  EXPECT_EQ(questions, 3) << "a denial ends the question";
}

TEST_F(RecorderTest, FirstChunkThatDoesNotRecordLeavesNamesAndForceSys) {
  writers->failRecords = 1;
  auto r = make();
  r->forceSys = true;
  r->toggle();
  ASSERT_TRUE(settle([&] { return !r->error().isEmpty(); }));
  EXPECT_EQ(r->error(), "Не вдалося почати запис");
  EXPECT_FALSE(r->started());
  EXPECT_FALSE(RecorderPeer::rec(*r));
  EXPECT_EQ(r->name, kBase + ".aac");
  EXPECT_EQ(r->stem, kStem);
  EXPECT_EQ(r->part(), 1);
  EXPECT_TRUE(r->forceSys) << "kept for the next recording";
  EXPECT_TRUE(QDir(globals().audioDir + "/tmp").exists());
  EXPECT_TRUE(sounds.isEmpty() && badges.isEmpty() && states.isEmpty() && awakeReasons.isEmpty());
  EXPECT_FALSE(r->halt()) << "nothing records, nothing to halt";
  r->stop();
  EXPECT_TRUE(sounds.isEmpty());
}

TEST_F(RecorderTest, ClockStandsStillWhilePausedAndTheChunkGoesOnInTheSameFile) {
  openDefaults()->setValue("partMinutes", 3);
  auto r = recording();
  clock.advance(10);
  r->resume();  // without a pause: nothing
  r->pause();
  EXPECT_FALSE(RecorderPeer::partTimer(*r)->isActive());
  const QDateTime pausedAt = clock.at;
  clock.advance(600);
  r->pause();  // a second pause: nothing
  EXPECT_EQ(r->paused(), pausedAt);
  EXPECT_DOUBLE_EQ(r->elapsed(clock.at), 10);
  r->watch();  // the guard does nothing while paused, even on a full disk
  free = 5;
  r->watch();
  EXPECT_TRUE(r->warning().isEmpty());

  r->resume();
  EXPECT_DOUBLE_EQ(RecorderPeer::pausedTotal(*r), 600);
  EXPECT_FALSE(r->paused());
  EXPECT_EQ(RecorderPeer::partStart(*r), clock.at);
  EXPECT_EQ(RecorderPeer::partTimer(*r)->interval(), 3 * 60 * 1000);
  EXPECT_TRUE(RecorderPeer::partTimer(*r)->isActive()) << "a full chunk length again from the resume";
  clock.advance(5);
  EXPECT_DOUBLE_EQ(r->elapsed(clock.at), 15);
  EXPECT_EQ(writers->made.size(), 1) << "the paused chunk continues";
  EXPECT_EQ(writers->records, 2);
  EXPECT_EQ(badges, (QStringList{"●", "❚❚", "●"}));
  EXPECT_EQ(sounds, (QStringList{"Tink", "Pop", "Tink"}));
  EXPECT_DOUBLE_EQ(r->elapsed(clock.at.addSecs(-3600)), 0) << "never below zero";
}

TEST_F(RecorderTest, RotationNumbersChunksAndOffersTheFirstThreeForATitle) {
  auto r = recording();
  QStringList offered;
  r->offerTitle = [&](const QString& chunk) { offered << chunk; };
  for (int i = 0; i < 5; ++i) {
    clock.advance(60);
    r->nextPart();
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(r->part(), 6);
  EXPECT_EQ(RecorderPeer::partStart(*r), clock.at);
  EXPECT_EQ(offered, (QStringList{r->partURL(1), r->partURL(2), r->partURL(3)}));

  // A next chunk that cannot be prepared: the current one goes on.
  writers->failPrepare << r->partURL(7);
  r->nextPart();
  EXPECT_EQ(r->part(), 6);
  EXPECT_TRUE(RecorderPeer::rec(*r)->isRecording());
  EXPECT_TRUE(RecorderPeer::partTimer(*r)->isActive());

  // One failed start is retried at once.
  writers->failPrepare.clear();
  writers->failRecords = 1;
  r->nextPart();
  EXPECT_EQ(r->part(), 7);
  EXPECT_TRUE(r->error().isEmpty());

  // Two failed starts stop the recording and finish what was closed.
  writers->failRecords = 2;
  r->nextPart();
  EXPECT_EQ(r->error(), "Не вдалося почати новий шматок, запис зупинено. Збережене не втрачено");
  EXPECT_FALSE(r->started());
  EXPECT_TRUE(r->joining());
  ASSERT_TRUE(settle([&] { return !r->joining(); }));
  EXPECT_EQ(r->name, kBase + ".aac");
  QByteArray expected;
  for (int i = 1; i <= 7; ++i) expected += "[" + QFileInfo(r->partURL(i)).fileName().toUtf8() + "]";
  EXPECT_EQ(readBytes(globals().audioDir + "/" + kBase + ".aac"), expected);
}

TEST_F(RecorderTest, GuardWarnsOfLowDiskSilenceAndAnInterruptedChunk) {
  struct Case {
    qint64 free;
    bool warns;
  };
  for (const Case c : {Case{1'000'000'000, false}, Case{999'999'999, true}}) {
    clock.advance(60);
    auto r = recording();
    free = c.free;
    r->watch();
    EXPECT_EQ(r->warning(), c.warns ? "Мало місця на диску: менше 1 ГБ" : "") << c.free;
    r->halt();
  }
  free = std::nullopt;

  writers->silent = true;
  clock.advance(60);
  auto r = recording();
  clock.advance(15);
  r->watch();
  EXPECT_TRUE(r->warning().isEmpty()) << "15 s are allowed for the first sound";
  clock.advance(0.5);
  r->watch();
  EXPECT_EQ(r->warning(), "Мікрофон не дає звуку, запис порожній. Зупиніть і запишіть ще раз");

  writers->interrupted = true;
  r->watch();
  EXPECT_EQ(r->warning(), "Запис переривався " + QLocale().toString(clock.at.time(), QLocale::ShortFormat) +
                              ", продовжую новим шматком. Перевірте мікрофон");
  EXPECT_EQ(r->part(), 2) << "continued in a new chunk";
  EXPECT_TRUE(RecorderPeer::partTimer(*r)->isActive());
  const auto halted = r->halt();
  ASSERT_TRUE(halted);
  EXPECT_EQ(halted->chunks, (QStringList{r->partURL(1), r->partURL(2)}));
}

// A full disk ends the recording at the next guard pass instead of opening a
// new chunk every pass while the clock runs on; the chunks written so far are
// joined, and the user is told why, also when the join itself finds no room.
TEST_F(RecorderTest, AFullDiskStopsTheRecordingAndKeepsItsChunks) {
  const QString full = "Диск заповнений: запис зупинено, збережені частини лишаються.";
  auto r = recording();
  clock.advance(600);
  r->nextPart();
  ASSERT_EQ(r->part(), 2);
  writers->diskFull = true;
  r->watch();
  EXPECT_FALSE(r->started()) << "stopped";
  EXPECT_EQ(r->error(), full);
  EXPECT_EQ(writers->made.size(), 2) << "no chunk opened after the disk filled";
  ASSERT_TRUE(settle([&] { return !r->joining(); }));
  EXPECT_EQ(r->error(), full) << "a join that succeeded keeps the reason";
  EXPECT_EQ(readBytes(globals().audioDir + "/" + kBase + ".aac"),
            "[" + QFileInfo(r->partURL(1)).fileName().toUtf8() + "][" +
                QFileInfo(r->partURL(2)).fileName().toUtf8() + "]");

  // The join finds no room either: the chunks wait for the next start.
  clock.advance(60);
  writers->diskFull = false;
  r->toggle();
  ASSERT_TRUE(settle([&] { return r->started().has_value(); }));
  writers->diskFull = true;
  QFile::remove(r->partURL(1));
  r->watch();
  ASSERT_TRUE(settle([&] { return !r->joining(); }));
  EXPECT_EQ(
      r->error(),
      "Диск заповнений: запис зупинено. Збережені частини лишаються й зведуться при наступному запуску");
}

TEST_F(RecorderTest, HaltListsChunksAndClearsTheRunningState) {
  auto r = recording();
  r->pause();
  const auto halted = r->halt();
  ASSERT_TRUE(halted);
  EXPECT_EQ(halted->chunks, QStringList{r->partURL(1)});
  EXPECT_EQ(halted->base, kBase);
  EXPECT_FALSE(halted->audible);
  EXPECT_EQ(halted->offset, 0);
  EXPECT_FALSE(r->started() || r->paused() || RecorderPeer::rec(*r) || RecorderPeer::awake(*r) ||
               RecorderPeer::wake(*r));
  EXPECT_FALSE(RecorderPeer::guardTimer(*r)->isActive() || RecorderPeer::partTimer(*r)->isActive());
  EXPECT_EQ(badges.last(), "");
  EXPECT_FALSE(r->joining()) << "halt alone does not join";
  EXPECT_FALSE(r->halt());

  auto zero = recording();
  zero->part.set(0);
  EXPECT_EQ(zero->halt()->chunks, QStringList{zero->partURL(1)});
}

TEST_F(RecorderTest, StopFinishesOffTheMainThreadAndReportsTheOutcome) {
  auto r = recording();
  r->stop();
  EXPECT_TRUE(r->joining());
  EXPECT_EQ(sounds.last(), "Pop");
  ASSERT_TRUE(settle([&] { return !r->joining(); }));
  EXPECT_EQ(r->name, kBase + ".aac");
  EXPECT_EQ(r->base(), kBase);
  EXPECT_TRUE(r->error().isEmpty());
  EXPECT_EQ(states, (QList<bool>{true, false}));
  EXPECT_TRUE(QFileInfo::exists(globals().audioDir + "/" + kBase + ".aac"));

  // A microphone that gave nothing.
  clock.advance(60);
  writers->silent = true;
  r->toggle();
  ASSERT_TRUE(settle([&] { return r->started().has_value(); }));
  r->stop();
  ASSERT_TRUE(settle([&] { return !r->joining(); }));
  EXPECT_EQ(r->error(), "Запис порожній: мікрофон не дав звуку. Перевірте вхід у Налаштуваннях системи");
  EXPECT_EQ(r->name, "20260307 101600-Nork.aac");

  // Chunks that cannot be joined stay for the next launch.
  clock.advance(60);
  writers->silent = false;
  r->toggle();
  ASSERT_TRUE(settle([&] { return r->started().has_value(); }));
  QFile::remove(r->partURL(1));
  r->stop();
  ASSERT_TRUE(settle([&] { return !r->joining(); }));
  EXPECT_EQ(r->error(), "Не вдалося звести шматки, вони збережені й зведуться при наступному запуску");
  EXPECT_EQ(states.size(), 6);
}

// Two recordings whose stops overlap: the first is stopped, the second begun
// (and, unless it is to run on, stopped) before either finishing reports back,
// then the two are let go in the case's order. Every stop reports its own
// recording once, with its own names and failure, and a newer recording that
// still runs keeps its names and its panel.
TEST_F(RecorderTest, OverlappingStopsEachReportTheirOwnRecording) {
  enum class Outcome { made, unjoinable, empty };
  struct Case {
    const char* what;
    Outcome first, second;
    bool secondEndsFirst;  // the second stop's finishing is let go first
    bool secondRunsOn;     // the first finishes while the second still records
  };
  const QList<Case> cases{
      {"first join finishes first", Outcome::made, Outcome::made, false, false},
      {"second join finishes first", Outcome::made, Outcome::made, true, false},
      {"the first fails", Outcome::unjoinable, Outcome::made, false, false},
      {"the second fails and finishes first", Outcome::made, Outcome::unjoinable, true, false},
      {"the first is empty, the second fails", Outcome::empty, Outcome::unjoinable, false, false},
      {"the first ends while the second records", Outcome::made, Outcome::made, false, true},
      {"the first fails while the second records", Outcome::unjoinable, Outcome::made, false, true},
      {"the first is empty while the second records", Outcome::empty, Outcome::made, false, true},
  };
  const QString unjoinable = "Не вдалося звести шматки, вони збережені й зведуться при наступному запуску";
  const QString empty = "Запис порожній: мікрофон не дав звуку. Перевірте вхід у Налаштуваннях системи";
  const auto failureOf = [&](Outcome o) {
    return o == Outcome::unjoinable ? unjoinable : o == Outcome::empty ? empty : QString();
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FinishGate gate;
    RecorderSeams gated = seams();
    gated.finishLater = gate.fn();
    Recorder r(gated);
    states.clear();
    r.onState = [this](bool on) { states << on; };
    struct Report {
      Recorder::Finished finished;
      bool recording;  // a newer recording was running when it came
      QString stem, name, error;
    };
    QList<Report> reports;
    r.onFinished = [&](const Recorder::Finished& f) {
      reports << Report{f, r.started().has_value(), r.stem, r.name, r.error()};
    };

    // One recording, stopped unless it is to run on; its chunk spoilt as the case says.
    struct Made {
      QString stem, base;
    };
    const auto record = [&](Outcome o, bool stop) {
      clock.advance(60);
      writers->silent = o == Outcome::empty;
      r.begin();
      writers->silent = false;
      EXPECT_TRUE(r.started());
      const Made made{r.stem, r.base()};
      if (o == Outcome::unjoinable) QFile::remove(r.partURL(1));
      if (stop) r.stop();
      return made;
    };
    const Made first = record(c.first, true);
    const Made second = record(c.second, !c.secondRunsOn);
    ASSERT_NE(first.base, second.base);
    EXPECT_TRUE(r.joining());

    const auto letGo = [&](const Made& m, int reported) {
      gate.let(m.base);
      ASSERT_TRUE(settle([&] { return reports.size() == reported; }));
    };
    if (c.secondEndsFirst) {
      letGo(second, 1);
      letGo(first, 2);
    } else {
      letGo(first, 1);
      if (c.secondRunsOn) {
        // The running recording's names, chunk files and panel stay its own.
        EXPECT_TRUE(reports[0].recording);
        EXPECT_EQ(r.stem, second.stem);
        EXPECT_EQ(r.name, second.base + ".aac");
        EXPECT_EQ(r.partURL(1), tmp(second.base + ".p001.aac"));
        EXPECT_EQ(states, (QList<bool>{true, true})) << "no false while the newer one records";
        EXPECT_TRUE(r.started());
        r.stop();
      }
      letGo(second, 2);
    }
    EXPECT_FALSE(r.joining());
    EXPECT_FALSE(r.finishing());

    // Each recording once, in the order its finishing ended, with its own names
    // and its own failure shown when it came.
    const QList<std::pair<Made, Outcome>> order =
        c.secondEndsFirst ? QList<std::pair<Made, Outcome>>{{second, c.second}, {first, c.first}}
                          : QList<std::pair<Made, Outcome>>{{first, c.first}, {second, c.second}};
    ASSERT_EQ(reports.size(), 2);
    for (int i = 0; i < 2; ++i) {
      const auto& [made, outcome] = order[i];
      const Report& got = reports[i];
      EXPECT_EQ(got.finished.stem, made.stem) << i;
      EXPECT_EQ(got.finished.name, made.base + ".aac") << i;
      EXPECT_EQ(got.finished.error, failureOf(outcome)) << i;
      if (outcome != Outcome::made) {
        EXPECT_EQ(got.error, failureOf(outcome)) << "shown: " << i;
      }
      const bool fileMade = QFileInfo::exists(globals().audioDir + "/" + made.base + ".aac");
      EXPECT_EQ(fileMade, outcome == Outcome::made) << i;
    }
    // The panel went once nothing recorded any more, and the recorder's names
    // are those of the recording begun last.
    EXPECT_EQ(states.first(), true);
    EXPECT_EQ(states.last(), false);
    EXPECT_EQ(states.count(true), 2);
    EXPECT_EQ(r.stem, second.stem);
    EXPECT_EQ(r.name, second.base + ".aac");
    r.error.set(QString());
  }
}

// The newer begin fails while the older stop still joins: the stop reports its
// own recording, and the panel goes since nothing records.
TEST_F(RecorderTest, FinishAfterAFailedNewerBeginReportsItsOwnRecording) {
  auto r = recording();
  QList<Recorder::Finished> reports;
  r->onFinished = [&](const Recorder::Finished& f) { reports << f; };
  const QString stoppedStem = r->stem;
  const QString stoppedBase = r->base();
  r->stop();
  clock.advance(60);
  writers->failRecords = 1;
  r->begin();
  ASSERT_EQ(r->error(), "Не вдалося почати запис");
  ASSERT_TRUE(settle([&] { return !r->joining(); }));
  ASSERT_EQ(reports.size(), 1);
  EXPECT_EQ(reports[0].stem, stoppedStem);
  EXPECT_EQ(reports[0].name, stoppedBase + ".aac");
  EXPECT_TRUE(reports[0].error.isEmpty());
  EXPECT_EQ(states, (QList<bool>{true, false}));
  EXPECT_EQ(r->stem, "2026-03-07 10-16 — Запис Nork 101600") << "what the failed begin set remains";
  EXPECT_TRUE(QFileInfo::exists(globals().audioDir + "/" + stoppedBase + ".aac"));
}

TEST_F(RecorderTest, AskStopStopsOnlyOnConfirmationAndNotWhileJoining) {
  auto r = recording();
  asks.stopAnswer = false;
  r->toggle();
  EXPECT_EQ(asks.stopsAsked, 1);
  EXPECT_TRUE(r->started());
  asks.stopAnswer = true;
  r->askStop();
  EXPECT_EQ(asks.stopsAsked, 2);
  EXPECT_FALSE(r->started());
  EXPECT_TRUE(r->joining());

  // A new recording while the old one joins starts; asking to stop it waits.
  r->toggle();
  ASSERT_TRUE(settle([&] { return r->started().has_value(); }));
  r->askStop();
  EXPECT_EQ(asks.stopsAsked, 2) << "no question while joining";
  // The first recording's join ends before the test's home goes.
  r->waitForFinish();
}

TEST_F(RecorderTest, WaitForFinishCompletesAPendingStopAtOnce) {
  auto r = recording();
  r->stop();
  EXPECT_TRUE(r->finishing());
  r->waitForFinish();
  EXPECT_FALSE(r->finishing());
  EXPECT_FALSE(r->joining());
  EXPECT_EQ(r->name, kBase + ".aac");
  EXPECT_EQ(states, (QList<bool>{true, false}));
  QCoreApplication::processEvents();
  EXPECT_EQ(states, (QList<bool>{true, false})) << "reported once";
}

TEST_F(RecorderTest, SystemAudioIsCapturedWhenAskedAndReportedByTheGuard) {
  auto r = make();
  r->forceSys = true;
  r->toggle();
  ASSERT_TRUE(settle([&] { return bool(RecorderPeer::sys(*r)); }));
  EXPECT_FALSE(r->forceSys);
  EXPECT_EQ(RecorderPeer::sys(*r)->url(), tmp(kBase + ".sys.caf"));

  clock.advance(2);
  audio->feed(4800, 0.0009f);
  r->watch();
  EXPECT_EQ(r->sysState(), "Звуку системи поки немає");
  audio->feed(4800, 0.001f);
  r->watch();
  EXPECT_EQ(r->sysState(), "Пишеться і звук системи");

  const auto halted = r->halt();
  ASSERT_TRUE(halted);
  EXPECT_TRUE(halted->audible);
  EXPECT_DOUBLE_EQ(halted->offset, 2.0);
  EXPECT_FALSE(audio->capturing);
  EXPECT_FALSE(RecorderPeer::sys(*r));
  EXPECT_TRUE(QFileInfo::exists(tmp(kBase + ".sys.caf")));
}

TEST_F(RecorderTest, SystemCaptureThatFailsOrStartsTooLateIsDropped) {
  openDefaults()->setValue("systemAudio", true);
  audio->failStart = true;
  auto r = recording();
  ASSERT_TRUE(settle([&] { return !r->sysState().isEmpty(); }));
  EXPECT_EQ(r->sysState(), "Звук системи не пишеться, лише мікрофон");
  EXPECT_FALSE(RecorderPeer::sys(*r));
  r->halt();

  // The capture is still starting when the recording stops: the start's own
  // thread tears it down, and the late result is not adopted.
  audio->failStart = false;
  audio->duringStart = [] { QThread::msleep(200); };
  clock.advance(60);
  r->toggle();
  ASSERT_TRUE(settle([&] { return r->started().has_value(); }));
  const int released = audio->releasesNow();
  r->halt();
  ASSERT_TRUE(settle([&] { return audio->releasesNow() > released; }));
  EXPECT_FALSE(audio->capturingNow());
  QCoreApplication::processEvents();
  EXPECT_FALSE(RecorderPeer::sys(*r));
}

// A sound server that does not answer while the capture starts: the stop on the
// main thread does not wait for it, and the capture that comes up afterwards
// writes nothing into the track.
TEST_F(RecorderTest, StopDuringAStalledCaptureStartReturnsAtOnce) {
  openDefaults()->setValue("systemAudio", true);
  std::promise<void> entered, server;
  std::shared_future<void> answers = server.get_future().share();
  audio->duringStart = [&] {
    entered.set_value();
    answers.wait();
  };
  audio->framesInStart = 4800;
  auto r = recording();
  ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);

  // The server answers only when the test lets it, or a watchdog half a minute
  // on: a stop that waited for it would return only then.
  std::promise<void> stopReturned;
  std::atomic<bool> freedByWatchdog = false;
  std::thread watchdog([&, returned = stopReturned.get_future()] {
    if (returned.wait_for(std::chrono::seconds(30)) == std::future_status::ready) return;
    freedByWatchdog = true;
    server.set_value();
  });
  r->stop();
  stopReturned.set_value();
  watchdog.join();
  EXPECT_FALSE(freedByWatchdog) << "stop waited for the stalled server";
  EXPECT_FALSE(r->started());
  EXPECT_TRUE(r->joining());

  if (!freedByWatchdog) server.set_value();  // the server answers; the capture comes up and delivers
  ASSERT_TRUE(settle([&] { return audio->releasesNow() == 1; }));
  EXPECT_FALSE(audio->capturingNow()) << "the start's thread finished the cancel";
  ASSERT_TRUE(settle([&] { return !r->joining(); }));
  EXPECT_FALSE(RecorderPeer::sys(*r));
  EXPECT_FALSE(QFileInfo::exists(tmp(kBase + ".sys.caf"))) << "no sample after the stop";
  EXPECT_FALSE(QFileInfo::exists(globals().audioDir + "/" + kBase + ".sys.caf"));
  EXPECT_TRUE(QFileInfo::exists(globals().audioDir + "/" + kBase + ".aac"));
}

}  // namespace
