// The shared player: what load, seek and the speed do to its state, how it
// notices the end of a file on a real sound server, and how a copy is saved.
#include <gtest/gtest.h>

#include <unistd.h>
#include <QElapsedTimer>
#include <QLabel>
#include <QMediaPlayer>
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
#include "pulse_daemon.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "ui/meeting/player_bar.h"

namespace nork::test {
namespace {

// Runs a real Player, alone or under a PlayerBar, and reads the outcome back from its state, the
// bar's widgets, the recorded dialogs and the bytes on disk. The base fixture gives each case its
// own temporary home and Player and writes short generated tones as audio. Derived fixtures run
// the base SetUp first, then add a private sound server or a loaded source file with a snapshot of
// its bytes. Playback and copying finish later, so those cases wait with qWaitFor, which keeps the
// Qt event loop turning.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("stev"); }

  // The name may hold folders, as in "audio/…", so the parent is made before the file is written.
  QString wav(const QString& name, double seconds) {
    const QString path = home.file(name);
    QDir().mkpath(QFileInfo(path).path());
    writeAudio(path, ffmpeg::AudioFormat::Wav16, tone(44100, 1, seconds, 440, 0.3));
    return path;
  }

  // Members are built before SetUp runs, so the Player exists before the globals do. They go in
  // reverse order: the player is destroyed before the dialogs and the home.
  TempHome home;
  ScriptedDialogs dialogs;
  Player player;
};

TEST_F(PlayerTest, FilesThatDoNotPlayGiveNoLengthAndEveryControlDoesNothing) {
  const struct {
    const char* what;
    // The WAVE case passes its length, 16, because the literal holds zero bytes: without it
    // QByteArray would stop at the first one and keep five.
    QByteArray bytes;
  } cases[] = {
      {"random bytes", QByteArray(4096, '\x5a')},
      {"empty", QByteArray()},
      {"a WAVE header and nothing else", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = put(home.file("broken.m4a"), c.bytes);
    // A new Player each round: the path is the same every time, and loading a file that is already
    // loaded keeps the old state.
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
  // The length is 0 here, yet the slider keeps a range that is not empty.
  EXPECT_EQ(bar.slider()->maximum(), 1000);  // milliseconds: a range of one second
}

TEST_F(PlayerTest, LoadKnowsTheLengthAtOnceAndSeekStaysWithinTheFile) {
  player.load(wav("two.wav", 2.0));
  ASSERT_TRUE(player.ready());
  EXPECT_NEAR(player.length(), 2.0, 0.01);
  // Below the start goes to 0, past the end to the length. NaN needs its own row: every ordering
  // comparison with it is false, so a plain clamp would let it through.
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
  // A skip is 15 seconds: 1.5 + 15 = 16.5 is cut to 2.0, then 2.0 - 15 = -13 is raised to 0.
  ahead->click();
  EXPECT_NEAR(player.time(), 2.0, 0.01);
  back->click();
  EXPECT_NEAR(player.time(), 0.0, 0.01);
  bar.slider()->setValue(700);
  EXPECT_NEAR(player.time(), 0.7, 0.01);
  // 0.7 s is shown as 0:00: the text drops the fraction and does not round up.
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

// No sound server here (the suite starts none for this case): playing must
// not reach for a missing output device, which took the process down.
TEST_F(PlayerTest, PlayingWithoutASoundDeviceKeepsTheProgramUp) {
  player.load(wav("a.wav", 2.0));
  player.toggle();
  EXPECT_TRUE(player.playing());
  // Shorter than the 2 s file, so the second toggle comes before its end and means pause, not a
  // new start.
  QTest::qWait(1500);
  player.toggle();
  EXPECT_FALSE(player.playing());
}

TEST_F(PlayerTest, SpeedCyclesAndCarriesOverToTheNextFile) {
  PlayerBar bar(player);
  QStringList labels{bar.speedButton()->text()};
  for (int i = 0; i < 3; ++i) {
    bar.speedButton()->click();
    labels << bar.speedButton()->text();
  }
  EXPECT_EQ(labels, (QStringList{"1×", "1,5×", "2×", "1×"}));
  // Three clicks brought the speed back to 1, so this one step makes it 1.5.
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
  // Same order as the names above; "play" has its idle help because nothing is playing.
  EXPECT_EQ(help, (QStringList{"Слухати запис", "Назад на 15 секунд", "Вперед на 15 секунд", "Швидкість",
                               "Скачати запис",
                               "Видалити запис: лише аудіо, годину лежить у карантині, текст лишається"}));
  int removed = 0;
  stev.setRemove([&] { ++removed; });
  stev.removeButton()->click();
  EXPECT_EQ(removed, 1);

  // The workspace comes from the globals, so they are replaced before the second bar is built on
  // the same player.
  home.installGlobals("kalyn");
  PlayerBar kalyn(player);
  EXPECT_EQ(kalyn.removeButton(), nullptr);
  EXPECT_EQ(kalyn.findChild<QWidget*>("remove"), nullptr);
}

// ---- playback on a private sound server

class PlaybackTest : public PlayerTest {
 protected:
  // A missing daemon skips the case, but one that is installed and does not start fails it.
  void SetUp() override {
    PlayerTest::SetUp();
    if (!PulseDaemon::installed())
      GTEST_SKIP() << "no PulseAudio daemon installed (scripts/deps.sh installs it)";
    ASSERT_TRUE(pulse.start()) << pulse.failure().toStdString();
  }
  // Destroyed before the inherited player, which belongs to the base class. A Player local to a
  // test body is gone while the server still runs.
  PulseDaemon pulse;
};

TEST_F(PlaybackTest, EndOfAOneSecondFileStopsWithinHalfASecond) {
  Player p;
  p.load(wav("one.wav", 1.0));
  ASSERT_TRUE(p.ready());
  auto* media = p.findChild<QMediaPlayer*>();
  ASSERT_NE(media, nullptr);
  QElapsedTimer sinceEnd;
  // Only the first EndOfMedia starts the timer, so a repeated status cannot shorten the measured
  // delay.
  QObject::connect(media, &QMediaPlayer::mediaStatusChanged, [&](QMediaPlayer::MediaStatus s) {
    if (s == QMediaPlayer::EndOfMedia && !sinceEnd.isValid()) sinceEnd.start();
  });
  PlayerBar bar(p);

  p.toggle();
  ASSERT_TRUE(p.playing());
  EXPECT_EQ(bar.playButton()->toolTip(), "Пауза");
  ASSERT_TRUE(QTest::qWaitFor([&] { return p.time() > 0.2; }, 20000)) << "the clock never moved";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !p.playing(); }, 20000));
  // An unstarted timer means playback stopped without the media ever reporting its end.
  ASSERT_TRUE(sinceEnd.isValid()) << "stopped before the file ended";
  EXPECT_LE(sinceEnd.elapsed(), 500);
  EXPECT_EQ(bar.playButton()->toolTip(), "Слухати запис");
  EXPECT_EQ(bar.playButton()->look().symbol, "play.fill");
}

TEST_F(PlaybackTest, PauseKeepsThePositionAndPlayGoesOnFromIt) {
  Player p;
  // Six seconds leave room to pause just after 0.5 and resume without running into the end.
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

// ---- saving a copy

class SaveCopyTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    source = wav("audio/2025-03-07 14-30 — Нарада.wav", 1.0);
    player.load(source);
    // Kept to prove later that saving a copy leaves the source as it was.
    sourceBytes = *bytesOf(source);
  }

  // Saves to `dest` and waits for the copy to end.
  Done saveTo(const QString& dest, const QString& name = "Нарада") {
    // Captures the path by value because the handler stays installed after this method returns.
    dialogs.onSave = [dest](const QString&, const QString&) { return std::optional<QString>(dest); };
    QFuture<Done> done = player.saveCopy(name);
    EXPECT_TRUE(QTest::qWaitFor([&] { return done.isFinished(); }, 20000));
    return done.result();
  }

  static QStringList parts(const QString& folder) {
    // Hidden is asked for because a temporary file whose name starts with a dot would otherwise be
    // left out.
    return QDir(folder).entryList({"*.part"}, QDir::Files | QDir::Hidden);
  }

  QString source;
  QByteArray sourceBytes;
};

TEST_F(SaveCopyTest, ProposesTheNameWithoutSlashesAndTheAudiosExtension) {
  QDir().mkpath(home.file("out"));
  EXPECT_TRUE(saveTo(home.file("out/copy.wav"), "План 1/2: звіт"));
  ASSERT_EQ(dialogs.savesAsked.size(), 1);
  // The slash becomes a space, the colon stays, and the extension is taken from the loaded file.
  EXPECT_EQ(dialogs.savesAsked[0].first, "План 1 2: звіт.wav");
  EXPECT_EQ(dialogs.savesAsked[0].second, "Зберегти");
}

TEST_F(SaveCopyTest, OntoItselfWritesNothing) {
  const QDateTime before = QFileInfo(source).lastModified();
  // The second spelling names the same file through "..", so comparing the path strings would not
  // be enough.
  for (const QString& same :
       {source, QFileInfo(source).path() + "/../audio/" + QFileInfo(source).fileName()}) {
    EXPECT_TRUE(saveTo(same));
    EXPECT_EQ(*bytesOf(source), sourceBytes);
    // Rewriting the file with the same bytes would pass the check above; the time would give it
    // away.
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
  // With no handler the save dialog is still recorded but gives no path, and the future is
  // finished at once.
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
  // Tries a real write, since the permission bits alone do not prove that the folder refuses one.
  const bool locked = !QFile(folder + "/probe").open(QIODevice::WriteOnly);
  if (!locked) {
    QFile::remove(folder + "/probe");
    GTEST_SKIP() << "no way to make a folder read-only here";
  }

  const Done saved = saveTo(folder + "/copy.wav");

  // Undone before the checks, as a failed ASSERT returns early and would leave a locked folder in
  // the temporary home. The immutable flag goes first because it blocks the permission change too.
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
  // Makes "copy.wav" a folder with something in it, which a file cannot replace.
  put(blocker + "/inside", "x");

  const Done saved = saveTo(blocker);

  EXPECT_FALSE(saved);
  EXPECT_EQ(dialogs.informed.size(), 1);
  // The whole tree is compared: the folder in the way is untouched and no temporary file lies
  // beside it.
  EXPECT_EQ(treeOf(home.file("out")), (QStringList{"copy.wav/", "copy.wav/inside"}));
}

}  // namespace
}  // namespace nork::test
