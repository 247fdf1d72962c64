// A pass of the portable worker in a temp home, with a stand-in whisper-cli
// and a loopback hub: stems, the list files, the transcript and subtitles, and
// a file that changed after it was handled.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoro/QCoroTask>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <cstdio>

#include <unistd.h>

#include "bounded_wait.h"
#include "child_guard.h"
#include "core/globals.h"
#include "net/auth_store.h"
#include "platform/child_processes.h"
#include "portable/portable.h"
#include "portable/portable_paths.h"
#include "portable/worker.h"
#include "support/audio_fixtures.h"
#include "support/hub_stub.h"
#include "support/log_capture.h"
#include "support/scoped_env.h"
#include "support/standin.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

const QString kRecorderName = QStringLiteral("20260307 103000-Nork.m4a");
const QString kRecorderStem = QStringLiteral("2026-03-07 10-30 — Запис Nork 103000");

TEST(PortableStem, FromTheAudioFileName) {
  struct Case {
    QString name, stem;
  };
  const QList<Case> cases = {
      {kRecorderName, kRecorderStem},
      {"20260307 103000 — Бюджет на квартал.m4a", "2026-03-07 10-30 — Бюджет на квартал"},
      {"20260307 103000 — А — Б.mp3", "2026-03-07 10-30 — Б"},
      {"20260307 103000 — .wav", "2026-03-07 10-30 — "},
      {"2026030710.m4a", "2026030710"},  // 14 characters
      {"2026030x 103000-Nork.m4a", "2026030x 103000-Nork"},
      {"нарада.WAV", "нарада"},
      {"a.b.flac", "a.b"},
  };
  for (const Case& c : cases) EXPECT_EQ(audioStem(c.name), c.stem) << c.name.toStdString();
}

class PortableWorkerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn", hub.apiBase());
    home.write("whisper/models/ggml-large-v3-turbo.bin", "model");
    QDir().mkpath(home.file("tmp"));
    QDir().mkpath(globals().audioDir);
    hub.onAny([](const HubRequest&) { return HubReply::error("нема", 500); });
  }

  QString audio(const QString& name) const { return globals().audioDir + "/" + name; }
  void recording(const QString& name, double seconds) const {
    writeAudio(audio(name), ffmpeg::AudioFormat::M4a, tone(16000, 1, seconds, 440, 0.3));
  }
  static QByteArray bytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  QString transcript(const QString& stem) const { return globals().folder + "/" + stem + ".txt"; }
  QString srt(const QString& stem) const { return globals().srtDir + "/" + stem + ".srt"; }
  QString list(const char* name) const { return globals().dataRoot + "/" + name; }
  void pass() { test::waitDone(Portable::work()); }

  TempHome home;
  HubStub hub;
  ScopedEnv tmpdir{"TMPDIR", QFile::encodeName(home.file("tmp"))};
  StandIn cli =
      StandIn::install(home.file("whisper/src/build/bin/whisper-cli"), {StandIn::whisperStep("Привіт\n")});
};

TEST_F(PortableWorkerTest, RecognisedRecordingBecomesItsMeetingAndJoinsTheQueue) {
  recording(kRecorderName, 61.5);
  recording(".importing.m4a", 1);
  QFile::copy(audio(kRecorderName), audio("notes.txt"));

  pass();

  ASSERT_EQ(cli.calls().size(), 1) << "hidden and non-audio files are left alone";
  EXPECT_EQ(bytes(transcript(kRecorderStem)), "Привіт\n");
  EXPECT_EQ(bytes(srt(kRecorderStem)), "1\n00:00 --> 00:01\nПривіт\n");
  EXPECT_EQ(bytes(list("meta.tsv")), (kRecorderStem + ".txt\t1\n").toUtf8());
  EXPECT_EQ(bytes(list("done.tsv")), (kRecorderName + "\t" + kRecorderStem + "\n").toUtf8())
      << "kept: the hub did not take it";
  const qint64 size = QFileInfo(audio(kRecorderName)).size();
  EXPECT_EQ(bytes(list("seen.txt")), (QString::number(size) + " " + kRecorderName + "\n").toUtf8());
  EXPECT_FALSE(QFile::exists(list("working.txt")));
  EXPECT_FALSE(QFile::exists(list("failed.txt")));
  EXPECT_TRUE(QDir(home.file("tmp")).isEmpty()) << "the work copies are gone";
  EXPECT_TRUE(QFile::exists(audio(kRecorderName)));

  cli.clearCalls();
  pass();
  EXPECT_TRUE(cli.calls().isEmpty()) << "a handled file is not taken again";
}

// Audio whose name is not UTF-8 leads to no meeting: it is said once in the
// log, and passes after it go on without it; the audio stays where it is.
TEST_F(PortableWorkerTest, AudioNamedInBytesThatAreNotUtf8IsLoggedOnceAndLeftAlone) {
  recording(kRecorderName, 2);
  const QByteArray raw = QFile::encodeName(globals().audioDir) + "/20260307 110000 \xff\xfe.m4a";
  ASSERT_TRUE(QFile::copy(audio(kRecorderName), audio("copy.m4a")));
  ASSERT_EQ(::rename(QFile::encodeName(audio("copy.m4a")).constData(), raw.constData()), 0);
  static QStringList logged;
  logged.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { logged << text; });
  pass();
  pass();
  qInstallMessageHandler(previous);

  EXPECT_EQ(logged.filter("not UTF-8").size(), 1) << logged.join(" | ").toStdString();
  ASSERT_EQ(cli.calls().size(), 1) << "only the other recording";
  EXPECT_EQ(bytes(transcript(kRecorderStem)), "Привіт\n");
  EXPECT_FALSE(QString::fromUtf8(bytes(list("seen.txt"))).contains(QChar::ReplacementCharacter));
  EXPECT_FALSE(QFile::exists(list("failed.txt")));
  EXPECT_EQ(::access(raw.constData(), F_OK), 0);
  ::unlink(raw.constData());  // the temporary home removes only names it can spell
}

TEST_F(PortableWorkerTest, UnrecognisedRecordingIsListedAndKeepsAnEarlierTranscript) {
  cli.setSteps({StandIn::step("", 1)});
  recording("20260307 110000-Nork.m4a", 2);
  recording("20260307 120000 — Планування.WAV", 2);
  const QString fresh = "2026-03-07 11-00 — Запис Nork 110000";
  const QString earlier = "2026-03-07 12-00 — Планування";
  QDir().mkpath(globals().folder);
  QFile f(transcript(earlier));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("Вже є текст\n");
  f.close();

  pass();

  EXPECT_EQ(bytes(transcript(fresh)), "Запис не вдалося розпізнати, аудіо збережено.\n");
  EXPECT_EQ(bytes(transcript(fresh)).size(), 84);
  EXPECT_EQ(bytes(transcript(earlier)), "Вже є текст\n");
  EXPECT_EQ(bytes(list("failed.txt")), "20260307 110000-Nork.m4a\n20260307 120000 — Планування.WAV\n");
  EXPECT_EQ(QString(bytes(list("seen.txt"))).count('\n'), 2);
  EXPECT_FALSE(QFile::exists(list("done.tsv")));
  EXPECT_FALSE(QFile::exists(list("working.txt")));
  ASSERT_EQ(cli.calls().size(), 2);
  EXPECT_TRUE(cli.calls()[1].after("-of").endsWith("/zapys")) << "the copy keeps the capital extension";
}

TEST_F(PortableWorkerTest, FileWhoseSizeChangedIsHandledAgainAndAnEditIsKeptAside) {
  recording(kRecorderName, 2);
  pass();
  ASSERT_EQ(bytes(transcript(kRecorderStem)), "Привіт\n");
  // The user edits the transcript, then the recording grows.
  QFile edit(transcript(kRecorderStem));
  ASSERT_TRUE(edit.open(QIODevice::WriteOnly));
  edit.write("Привіт, виправлено\n");
  edit.close();
  recording(kRecorderName, 4);
  cli.setSteps({StandIn::whisperStep("Привіт ще раз\n")});

  pass();

  EXPECT_EQ(cli.calls().size(), 2);
  EXPECT_EQ(bytes(transcript(kRecorderStem)), "Привіт ще раз\n");
  EXPECT_EQ(bytes(srt(kRecorderStem)), "1\n00:00 --> 00:01\nПривіт\n") << "the first subtitles stay";
  const QStringList aside = QDir(globals().folder).entryList({kRecorderStem + ".txt.before-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(bytes(globals().folder + "/" + aside[0]), "Привіт, виправлено\n");
  EXPECT_EQ(QString(bytes(list("seen.txt"))).count('\n'), 2);
  EXPECT_EQ(QString(bytes(list("done.tsv"))).count('\n'), 2);
}

// A name with a line feed or a tab cannot go into the list files: the file
// stays where it is, costs one log line, and is not looked at again.
TEST_F(PortableWorkerTest, ANameWithAControlCharacterIsLeftAloneWithOneLogLine) {
  const LogCapture log("nork.portable");
  recording(kRecorderName, 2);
  const QString feed = "20260307 110000 — line\nfeed.m4a";
  const QString tab = "20260307 120000 — tab\tname.m4a";
  ASSERT_TRUE(QFile::copy(audio(kRecorderName), audio(feed)));
  ASSERT_TRUE(QFile::copy(audio(kRecorderName), audio(tab)));

  for (int i = 0; i < 3; ++i) pass();

  EXPECT_EQ(cli.calls().size(), 1);
  EXPECT_EQ(log.linesWith("feed").size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_EQ(log.linesWith("tab").size(), 1) << log.lines().join('\n').toStdString();
  EXPECT_EQ(QString(bytes(list("seen.txt"))).count('\n'), 1);
  EXPECT_EQ(bytes(list("done.tsv")), (kRecorderName + "\t" + kRecorderStem + "\n").toUtf8());
  EXPECT_FALSE(QFile::exists(list("failed.txt")));
  EXPECT_TRUE(QFile::exists(audio(feed)));
  EXPECT_TRUE(QFile::exists(audio(tab)));

  // Each such recording is named as the person can read it (the notice that
  // tells them once is the application's).
  EXPECT_EQ(refusedAudioNames(),
            QStringList({"20260307 110000 — line\uFFFDfeed.m4a", "20260307 120000 — tab\uFFFDname.m4a"}));
}

// Quitting stops a recognition midway: the recogniser is ended, and the file
// is neither failed nor seen, so the next launch takes it again from the start.
TEST_F(PortableWorkerTest, AQuitDuringRecognitionEndsTheRecogniserAndRecordsNoFailure) {
  QJsonObject slow = StandIn::whisperStep("Привіт\n");
  slow.insert("sleepMs", 120000);
  cli.setSteps({slow});
  recording(kRecorderName, 2);
  auto work = Portable::work();
  ASSERT_TRUE(QTest::qWaitFor([&] { return cli.calls().size() == 1; }, 20000));
  const qint64 pid = cli.calls().first().pid;

  endChildren(std::chrono::milliseconds(500));
  test::waitDone(std::move(work));

  EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(pid); }, 10000));
  EXPECT_FALSE(QFile::exists(list("failed.txt")));
  EXPECT_FALSE(QFile::exists(list("seen.txt")));
  EXPECT_FALSE(QFile::exists(list("done.tsv")));
  EXPECT_FALSE(QFile::exists(transcript(kRecorderStem)));
  EXPECT_EQ(bytes(list("working.txt")), kRecorderStem.toUtf8()) << "left as an interrupted file is";
  EXPECT_TRUE(QFile::exists(audio(kRecorderName)));
}

TEST_F(PortableWorkerTest, TickRunsOnePassAtATimeAndEndsWithTheUpload) {
  ScopedEnv on{"NORK_PORTABLE", "1"};
  home.write(authFile().mid(home.path().size() + 1), R"({"token":"tok-1"})");
  recording(kRecorderName, 2);
  Portable& p = Portable::shared();
  p.setTickInterval(std::chrono::milliseconds(50));
  QSignalSpy ended(&p, &Portable::passEnded);
  // Read as the pass ends: with a 50 ms tick the next pass may begin before
  // the test looks again.
  QList<bool> busyAtEnd;
  QObject watch;  // the shared worker outlives the test; the connection does not
  QObject::connect(&p, &Portable::passEnded, &watch, [&] { busyAtEnd << p.busy(); });

  p.start();
  ASSERT_TRUE(QFile::exists(globals().seenFile));
  ASSERT_TRUE(ended.wait(20000));

  ASSERT_FALSE(busyAtEnd.isEmpty());
  EXPECT_FALSE(busyAtEnd.first());
  EXPECT_EQ(cli.calls().size(), 1);
  ASSERT_FALSE(hub.requestsTo("/api/nork_record").isEmpty()) << "the pass ends with the upload";
  EXPECT_TRUE(QFile::exists(audio(kRecorderName))) << "the hub refused it";
}

// Without whisper-cli nothing is recognised and nothing is marked failed: the
// recordings wait, the missing program is named once per recording, and they
// are transcribed as soon as it is there.
TEST_F(PortableWorkerTest, WithoutTheProgramRecordingsWaitAndAreNamedOnceUntilItComes) {
  const QString program = home.file("whisper/src/build/bin/whisper-cli");
  ASSERT_TRUE(QFile::rename(program, program + ".away"));
  recording(kRecorderName, 2);
  Portable& p = Portable::shared();
  QSignalSpy waits(&p, &Portable::recognitionWaits);
  QSignalSpy gapChanged(&p, &Portable::engineGapChanged);

  pass();
  p.tick();
  p.tick();
  EXPECT_TRUE(cli.calls().isEmpty());
  for (const char* name : {"seen.txt", "failed.txt", "working.txt"})
    EXPECT_FALSE(QFile::exists(list(name))) << name;
  EXPECT_FALSE(QFile::exists(transcript(kRecorderStem)));
  EXPECT_TRUE(p.engineGap().startsWith("Не знайдено програму розпізнавання whisper-cli. Її шукають тут: "));
  EXPECT_TRUE(p.engineGap().endsWith(program)) << p.engineGap().toStdString();
  ASSERT_EQ(waits.size(), 1);
  EXPECT_EQ(waits[0][0].toString(), p.engineGap());
  EXPECT_EQ(waits[0][1].toString(), transcript(kRecorderStem));

  // A later recording is told of again, by its own meeting.
  const QString later = "20260307 113000-Nork.m4a";
  recording(later, 1);
  p.tick();
  ASSERT_EQ(waits.size(), 2);
  EXPECT_EQ(waits[1][1].toString(), transcript("2026-03-07 11-30 — Запис Nork 113000"));

  ASSERT_TRUE(QFile::rename(program + ".away", program));
  QSignalSpy ended(&p, &Portable::passEnded);
  p.tick();
  EXPECT_EQ(p.engineGap(), "");
  EXPECT_GE(gapChanged.size(), 2);
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_EQ(cli.calls().size(), 2);
  EXPECT_EQ(bytes(transcript(kRecorderStem)), "Привіт\n");
  EXPECT_FALSE(QFile::exists(list("failed.txt")));
  EXPECT_EQ(waits.size(), 2);
}

// A lock file that is a FIFO lets no list take a line, so every pass would
// recognise the same recording again: the recordings wait instead, and the
// person is told why, until the lock file is a file again.
TEST_F(PortableWorkerTest, AListLockThatIsNoFileHoldsThePassesAndIsTold) {
  recording(kRecorderName, 2);
  ASSERT_EQ(::mkfifo(QFile::encodeName(list("lists.lock")).constData(), 0600), 0);
  Portable& p = Portable::shared();
  QSignalSpy waits(&p, &Portable::recognitionWaits);
  pass();
  p.tick();
  p.tick();
  EXPECT_TRUE(cli.calls().isEmpty());
  EXPECT_TRUE(p.engineGap().startsWith("lists.lock: ")) << p.engineGap().toStdString();
  ASSERT_EQ(waits.size(), 1);
  EXPECT_EQ(waits[0][0].toString(), p.engineGap());
  EXPECT_EQ(waits[0][1].toString(), transcript(kRecorderStem));

  ASSERT_EQ(::unlink(QFile::encodeName(list("lists.lock")).constData()), 0);
  QSignalSpy ended(&p, &Portable::passEnded);
  p.tick();
  EXPECT_EQ(p.engineGap(), "");
  ASSERT_TRUE(ended.wait(20000));
  EXPECT_EQ(cli.calls().size(), 1);
  pass();
  EXPECT_EQ(cli.calls().size(), 1) << "recorded as seen, not taken again";
}

}  // namespace
}  // namespace nork::test
