// The shared player: what load, seek and the speed do to its state, how it
// notices the end of a file on a real sound server, and how a copy is saved.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <limits>

#include "audio_fixtures.h"
#include "core/globals.h"
#include "core/timecode.h"
#include "file_fixture.h"
#include "meeting/player.h"
#include "platform/ffmpeg/audio_probe.h"
#include "platform/sound_output.h"
#include "pulse_daemon.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/meeting/player_bar.h"

namespace nork::test {
namespace {

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("stev"); }

  QString wav(const QString& name, double seconds) {
    const QString path = home.file(name);
    QDir().mkpath(QFileInfo(path).path());
    writeAudio(path, ffmpeg::AudioFormat::Wav16, tone(44100, 1, seconds, 440, 0.3));
    return path;
  }

  TempHome home;
  ScriptedDialogs dialogs;
  Player player;
};

TEST_F(PlayerTest, FilesThatDoNotPlayGiveNoLengthAndEveryControlDoesNothing) {
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"random bytes", QByteArray(4096, '\x5a')},
      {"empty", QByteArray()},
      {"a WAVE header and nothing else", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = put(home.file("broken.m4a"), c.bytes);
    Player p;
    p.load(path);
    EXPECT_FALSE(p.ready());
    EXPECT_EQ(p.file(), std::optional<QString>(path));  // still offered for a copy
    EXPECT_EQ(p.length(), 0);
    p.toggle();
    p.seek(5);
    p.tick();
    EXPECT_FALSE(p.playing());
    EXPECT_EQ(p.time(), 0);
  }
  EXPECT_FALSE(ffmpeg::probeDuration(home.file("absent.wav")));
}

TEST_F(PlayerTest, BarOfAFileThatDoesNotPlayShowsZerosAndASliderToOne) {
  player.load(put(home.file("broken.m4a"), "not audio"));
  PlayerBar bar(player);
  EXPECT_EQ(bar.positionText()->text(), "0:00");
  EXPECT_EQ(bar.lengthText()->text(), "0:00");
  EXPECT_EQ(bar.slider()->minimum(), 0);
  EXPECT_EQ(bar.slider()->maximum(), 1000);  // milliseconds: a range of one second
}

TEST_F(PlayerTest, LoadKnowsTheLengthAtOnceAndSeekStaysWithinTheFile) {
  player.load(wav("two.wav", 2.0));
  ASSERT_TRUE(player.ready());
  EXPECT_NEAR(player.length(), 2.0, 0.01);
  const struct {
    double to;
    double at;
  } seeks[] = {{-3, 0}, {1.25, 1.25}, {99, 2.0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& s : seeks) {
    player.seek(s.to);
    EXPECT_NEAR(player.time(), s.at, 0.01) << s.to;
    EXPECT_FALSE(player.playing());  // a seek never starts playback
  }

  // The skips of the bar go from the shown position and are clamped the same way.
  PlayerBar bar(player);
  auto* back = bar.findChild<QAbstractButton*>("back");
  auto* ahead = bar.findChild<QAbstractButton*>("ahead");
  player.seek(1.5);
  ahead->click();
  EXPECT_NEAR(player.time(), 2.0, 0.01);
  back->click();
  EXPECT_NEAR(player.time(), 0.0, 0.01);
  bar.slider()->setValue(700);
  EXPECT_NEAR(player.time(), 0.7, 0.01);
  EXPECT_EQ(bar.positionText()->text(), "0:00");
  EXPECT_EQ(bar.lengthText()->text(), "0:02");
}

TEST_F(PlayerTest, LoadingNothingOrTheSameFile) {
  const QString a = wav("a.wav", 1.0);
  player.load(a);
  player.seek(0.5);
  player.load(a);  // the same file: position kept
  EXPECT_NEAR(player.time(), 0.5, 0.01);
  player.load(std::nullopt);
  EXPECT_FALSE(player.file());
  EXPECT_FALSE(player.ready());
  EXPECT_EQ(player.length(), 0);
  EXPECT_EQ(player.time(), 0);
}

// No sound server here: pressing play must not reach for an output that is
// not there, which took the process down; the bar says why instead.
TEST_F(PlayerTest, PlayWithoutASoundServerSaysWhyAndKeepsTheProgramUp) {
  ScopedEnv server("PULSE_SERVER", "unix:" + home.file("no-such-socket").toUtf8());
  player.load(wav("a.wav", 2.0));
  PlayerBar bar(player);
  player.toggle();
  EXPECT_FALSE(player.playing());
  EXPECT_EQ(player.failure(), noSoundText());
  EXPECT_FALSE(bar.failureText()->isHidden());
  EXPECT_EQ(bar.failureText()->text(), noSoundText());
  EXPECT_EQ(bar.playButton()->look().symbol, "play.fill");
  // Another meeting starts without the old complaint.
  player.load(wav("b.wav", 1.0));
  EXPECT_TRUE(player.failure().isEmpty());
  EXPECT_TRUE(bar.failureText()->isHidden());
}

TEST_F(PlayerTest, SpeedCyclesAndCarriesOverToTheNextFile) {
  PlayerBar bar(player);
  QStringList labels{bar.speedButton()->text()};
  for (int i = 0; i < 3; ++i) {
    bar.speedButton()->click();
    labels << bar.speedButton()->text();
  }
  EXPECT_EQ(labels, (QStringList{"1×", "1,5×", "2×", "1×"}));
  player.nextSpeed();  // chosen with nothing loaded
  player.load(wav("a.wav", 1.0));
  EXPECT_EQ(player.speed(), 1.5);
  player.load(wav("b.wav", 1.0));
  EXPECT_EQ(player.speed(), 1.5);
}

TEST_F(PlayerTest, BarHasItsNineControlsWithTheirHelpAndNoDeleteInTheRemoteWorkspace) {
  player.load(wav("a.wav", 1.0));
  PlayerBar stev(player);
  QStringList help;
  for (const char* name : {"play", "back", "ahead", "speed", "download", "remove"})
    help << stev.findChild<QWidget*>(name)->toolTip();
  EXPECT_EQ(help, (QStringList{"Слухати запис", "Назад на 15 секунд", "Вперед на 15 секунд", "Швидкість",
                               "Скачати запис",
                               "Видалити запис: лише аудіо, годину лежить у карантині, текст лишається"}));
  int removed = 0;
  stev.setRemove([&] { ++removed; });
  stev.removeButton()->click();
  EXPECT_EQ(removed, 1);

  home.installGlobals("kalyn");
  PlayerBar kalyn(player);
  EXPECT_EQ(kalyn.removeButton(), nullptr);
  EXPECT_EQ(kalyn.findChild<QWidget*>("remove"), nullptr);
}

// ---- playback on a private sound server

class PlaybackTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    if (!PulseDaemon::installed())
      GTEST_FAIL() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
  }
  PulseDaemon pulse;
};

TEST_F(PlaybackTest, AOneSecondFilePlaysToItsEndAndStopsBySelf) {
  Player p;
  p.load(wav("one.wav", 1.0));
  ASSERT_TRUE(p.ready());
  PlayerBar bar(p);

  QElapsedTimer played;
  p.toggle();
  played.start();
  ASSERT_TRUE(p.playing()) << p.failure().toStdString();
  EXPECT_EQ(bar.playButton()->toolTip(), "Пауза");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.time() > 0.2; }, 20000)) << "the clock never moved";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.playing(); }, 20000));
  EXPECT_GE(played.elapsed(), 900) << "stopped before the file ended";
  EXPECT_NEAR(p.time(), 1.0, 0.05);
  EXPECT_TRUE(p.failure().isEmpty());
  EXPECT_EQ(bar.playButton()->toolTip(), "Слухати запис");
  EXPECT_EQ(bar.playButton()->look().symbol, "play.fill");
  // Play once more: from the start again.
  p.toggle();
  ASSERT_TRUE(p.playing());
  EXPECT_LT(p.time(), 0.5);
  p.stop();
}

TEST_F(PlaybackTest, PauseKeepsThePositionAndPlayGoesOnFromIt) {
  Player p;
  p.load(wav("long.wav", 6.0));
  p.toggle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.time() > 0.5; }, 20000));
  p.toggle();
  EXPECT_FALSE(p.playing());
  const double at = p.time();
  p.tick();  // a late step of the clock changes nothing once stopped
  EXPECT_NEAR(p.time(), at, 0.3);
  p.toggle();
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.time() > at + 0.3; }, 20000));
  EXPECT_TRUE(p.playing());
  p.stop();
}

// Every audio file of the program has " — " and Cyrillic in its path. It
// plays, the sound reaches the server, and after the server went away and a
// new one came up the same page plays again.
TEST_F(PlaybackTest, ARealNamePlaysAndPlaysAgainAfterTheSoundServerRestarted) {
  const QString audio = home.file("whisper/kalyn/Аудіо наради/20260311 153000 — Нарада.m4a");
  QDir().mkpath(QFileInfo(audio).path());
  writeAudio(audio, ffmpeg::AudioFormat::M4a, tone(44100, 1, 30, 440, 0.3));
  player.load(audio);
  ASSERT_TRUE(player.ready());
  PlayerBar bar(player);

  player.toggle();
  ASSERT_TRUE(player.playing()) << player.failure().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.time() > 0.5; }, 20000)) << "the clock never moved";
  EXPECT_TRUE(pulse.waitForSound("spk.monitor", 20000)) << "nothing reached the sound server";
  player.toggle();
  const double at = player.time();

  // The server goes away between two plays and another one comes up.
  pulse.kill();
  PulseDaemon again;
  ASSERT_TRUE(again.start()) << again.failure().toStdString();
  // A press that finds no server says why it does not play.
  QElapsedTimer pressed;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        if (!player.playing() && (!pressed.isValid() || pressed.elapsed() > 250)) {
          pressed.restart();
          player.toggle();
          if (!player.playing()) {
            EXPECT_EQ(player.failure(), noSoundText());
          }
        }
        return player.playing();
      },
      30000));
  EXPECT_TRUE(player.failure().isEmpty());
  EXPECT_TRUE(bar.failureText()->isHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.time() > at + 0.5; }, 20000))
      << "the clock never moved again";
  EXPECT_TRUE(again.waitForSound("spk.monitor", 20000)) << "nothing reached the new sound server";

  // The server goes away while it plays: playback stops and says why.
  again.kill();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !player.playing(); }, 20000));
  EXPECT_EQ(player.failure(), noSoundText());
}

// A seek while it plays goes on from there, in a compressed file too, and a
// new speed is heard at once.
TEST_F(PlaybackTest, SeekAndSpeedTakeEffectWhilePlaying) {
  const QString audio = home.file("audio/2026-03-11 15-30 — Нарада.m4a");
  QDir().mkpath(QFileInfo(audio).path());
  writeAudio(audio, ffmpeg::AudioFormat::M4a, tone(44100, 1, 30, 440, 0.3));
  player.load(audio);
  player.toggle();
  ASSERT_TRUE(player.playing()) << player.failure().toStdString();
  player.seek(20);
  EXPECT_TRUE(player.playing());
  ASSERT_TRUE(QTest::qWaitFor([&] { return player.time() > 20.3; }, 20000));
  EXPECT_LT(player.time(), 23);

  player.nextSpeed();
  player.nextSpeed();
  ASSERT_EQ(player.speed(), 2.0);
  player.tick();
  const double from = player.time();
  QElapsedTimer clock;
  clock.start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= 1500; }, 20000));
  player.tick();
  const double pace = (player.time() - from) / (double(clock.elapsed()) / 1000.0);
  EXPECT_GT(pace, 1.6);
  EXPECT_LT(pace, 2.4);
  player.stop();
}

// ---- saving a copy

class SaveCopyTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    source = wav("audio/2025-03-07 14-30 — Нарада.wav", 1.0);
    player.load(source);
    sourceBytes = *bytesOf(source);
  }

  // Saves to `dest` and waits for the copy to end.
  Done saveTo(const QString& dest, const QString& name = "Нарада") {
    dialogs.onSave = [dest](const QString&, const QString&) { return std::optional<QString>(dest); };
    QFuture<Done> done = player.saveCopy(name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 20000));
    return done.result();
  }

  static QStringList parts(const QString& folder) {
    return QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden);
  }

  QString source;
  QByteArray sourceBytes;
};

TEST_F(SaveCopyTest, ProposesTheNameWithoutSlashesAndTheAudiosExtension) {
  QDir().mkpath(home.file("out"));
  EXPECT_TRUE(saveTo(home.file("out/copy.wav"), "План 1/2: звіт"));
  ASSERT_EQ(dialogs.savesAsked.size(), 1);
  EXPECT_EQ(dialogs.savesAsked[0].first, "План 1 2: звіт.wav");
  EXPECT_EQ(dialogs.savesAsked[0].second, "Зберегти");
}

TEST_F(SaveCopyTest, OntoItselfWritesNothing) {
  const QDateTime before = QFileInfo(source).lastModified();
  for (const QString& same :
       {source, QFileInfo(source).path() + "/../audio/" + QFileInfo(source).fileName()}) {
    EXPECT_TRUE(saveTo(same));
    EXPECT_EQ(*bytesOf(source), sourceBytes);
    EXPECT_EQ(QFileInfo(source).lastModified(), before);
    EXPECT_TRUE(parts(QFileInfo(source).path()).isEmpty());
  }
  EXPECT_TRUE(dialogs.informed.isEmpty());
}

TEST_F(SaveCopyTest, OntoAnotherFileReplacesItAndLeavesNoTemporaryFile) {
  const QString other = put(home.file("out/old.wav"), "old copy");
  EXPECT_TRUE(saveTo(other));
  EXPECT_EQ(*bytesOf(other), sourceBytes);
  EXPECT_EQ(*bytesOf(source), sourceBytes);
  EXPECT_EQ(treeOf(home.file("out")), QStringList{"old.wav"});
  EXPECT_TRUE(dialogs.informed.isEmpty());
}

TEST_F(SaveCopyTest, CancelOrNoFileDoesNothing) {
  dialogs.onSave = nullptr;
  QFuture<Done> done = player.saveCopy("Нарада");
  EXPECT_TRUE(done.isFinished());
  EXPECT_EQ(dialogs.savesAsked.size(), 1);
  Player empty;
  EXPECT_TRUE(empty.saveCopy("Нарада").isFinished());
  EXPECT_EQ(dialogs.savesAsked.size(), 1);  // nothing to save: not even asked
}

TEST_F(SaveCopyTest, IntoAReadOnlyFolderAlertsAndLeavesNoTemporaryFile) {
  const QString folder = home.file("locked");
  QDir().mkpath(folder);
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
  // Root ignores permissions; an immutable folder refuses it too.
  const bool immutable = ::geteuid() == 0 && QProcess::execute("chattr", {"+i", folder}) == 0;
  const bool locked = !QFile(folder + "/probe").open(QIODevice::WriteOnly);
  if (!locked) {
    QFile::remove(folder + "/probe");
    GTEST_SKIP() << "no way to make a folder read-only here";
  }

  const Done saved = saveTo(folder + "/copy.wav");

  if (immutable) QProcess::execute("chattr", {"-i", folder});
  QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_FALSE(saved);
  ASSERT_EQ(dialogs.informed.size(), 1);
  EXPECT_TRUE(dialogs.informed[0].startsWith("Не вдалося зберегти копію запису: "))
      << dialogs.informed[0].toStdString();
  EXPECT_TRUE(treeOf(folder).isEmpty());
  EXPECT_EQ(*bytesOf(source), sourceBytes);
}

TEST_F(SaveCopyTest, AFailedReplaceRemovesTheTemporaryFile) {
  // A folder in the way: the copy is made, putting it in place fails.
  const QString blocker = home.file("out/copy.wav");
  put(blocker + "/inside", "x");

  const Done saved = saveTo(blocker);

  EXPECT_FALSE(saved);
  EXPECT_EQ(dialogs.informed.size(), 1);
  EXPECT_EQ(treeOf(home.file("out")), (QStringList{"copy.wav/", "copy.wav/inside"}));
}

}  // namespace
}  // namespace nork::test
