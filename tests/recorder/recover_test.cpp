// Finishing at launch what an interrupted run left behind, and the check that
// no other copy of the program is still recording into the same folder.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <functional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "finish_fixture.h"
#include "lock_holder.h"
#include "recorder/audio_finish.h"
#include "recorder/instance_lock.h"

namespace nork::test {
namespace {

using nork::AudioFinish::recover;

TEST_F(FinishTest, RecoveryFinishesEveryLeftoverRecording) {
  // Recording A: raw chunks, out of order in the folder, crossing 999 → 1000.
  const QString a = "20260306 090000-Nork";
  for (const int n : {1000, 10, 2, 999, 1}) put(chunk(n, a), QByteArray::number(n) + ";");
  // Recording B: a real call, its system track 2.5 s after the microphone.
  const QString b = base;
  writeMicChunks(b);
  writeSysTrack(b);
  ASSERT_TRUE(nork::AudioFinish::writeSysTrackInfo(nork::AudioFinish::sysInfoPath(tmp(), b), {2.5, 0.5}));
  // Leftovers of interrupted work, and a finished file that was never moved up.
  put(inAudio(".import-1234.m4a"), "half an import");
  put(inAudio(".join-ABCD.part"), "half a join");
  put(inTmp(".join-EF01.part"), "half a join");
  put(inTmp("20260301 120000-Nork.aac"), "stray");
  put(inTmp(".hidden"), "not ours");

  recover();

  EXPECT_EQ(readBytes(inAudio(a + ".aac")), "1;2;10;999;1000;");
  const auto decoded = decodeAudio(inAudio(b + ".m4a"));
  ASSERT_TRUE(decoded);
  // The system tone (3–5 s of its track) sits at 5.5–7.5 s, not at 3–5 s.
  EXPECT_NEAR(decoded->pcm.rms(3.2, 4.8), micOnlyRms, 0.04);
  EXPECT_NEAR(decoded->pcm.rms(5.65, 5.95), bothRms, 0.06);
  EXPECT_NEAR(decoded->pcm.rms(6.3, 7.3), sysOnlyRms, 0.05);
  EXPECT_EQ(readBytes(inAudio("20260301 120000-Nork.aac")), "stray");
  EXPECT_EQ(audioEntries(), QStringList({"20260301 120000-Nork.aac", a + ".aac", b + ".m4a"}));
  EXPECT_EQ(tmpEntries(), QStringList{".hidden"});
}

TEST_F(FinishTest, RecoveryWithoutAnOffsetMixesAtZero) {
  writeMicChunks();
  writeSysTrack();

  recover();

  const auto decoded = decodeAudio(inAudio(base + ".m4a"));
  ASSERT_TRUE(decoded);
  EXPECT_NEAR(decoded->pcm.rms(3.2, 4.8), bothRms, 0.06);
  EXPECT_NEAR(decoded->pcm.rms(5.2, 5.8), micOnlyRms, 0.04);
}

TEST_F(FinishTest, RecoveryLeavesEverythingWhileAnotherCopyRuns) {
  nork::test::LockHolder other(nork::instanceLockPath(), F_RDLCK);
  ASSERT_TRUE(other.held());
  writeMicChunks();
  put(inAudio(".join-ABCD.part"), "maybe still in use");
  const QStringList tmpBefore = tmpEntries();
  const QStringList audioBefore = audioEntries();

  recover();
  EXPECT_EQ(tmpEntries(), tmpBefore);
  EXPECT_EQ(audioEntries(), audioBefore);

  other.quit();
  recover();
  EXPECT_EQ(audioEntries(), QStringList{base + ".aac"});
}

TEST_F(FinishTest, RecoveryInTheBackgroundTakesOnlyWhatWasLeftBefore) {
  writeMicChunks();
  writeSysTrack();
  put(inAudio(".import-1234.m4a"), "half an import");
  const QString next = "20260307 113000-Nork";

  QFuture<QStringList> done = nork::AudioFinish::recoverLater();
  // The clearing is done before the call returns; a recording begun right after
  // is no leftover, whatever the joins and mixes are doing.
  EXPECT_FALSE(QFile::exists(inAudio(".import-1234.m4a")));
  put(chunk(1, next), "new chunk");
  done.waitForFinished();

  EXPECT_EQ(done.result(), QStringList{base + ".m4a"});
  const auto decoded = decodeAudio(inAudio(base + ".m4a"));
  ASSERT_TRUE(decoded);
  EXPECT_NEAR(decoded->pcm.rms(3.2, 4.8), bothRms, 0.06);
  EXPECT_EQ(readBytes(chunk(1, next)), "new chunk");
  EXPECT_EQ(tmpEntries(), QStringList{next + ".p001.aac"});
}

TEST_F(FinishTest, KeptSystemTrackIsLeftAloneAtLaunch) {
  // What a failed mix leaves: the call side alone, its recording already final.
  writeSysTrack();
  const QByteArray track = readBytes(sys());
  recover();
  EXPECT_EQ(readBytes(sys()), track);
  EXPECT_TRUE(audioEntries().isEmpty());
}

// The lock lives in the data root: a copy started from another runtime folder
// sees it all the same, and this process never sees its own.
TEST(InstanceLock, LivesInTheDataRootWhateverTheRuntimeFolder) {
  TempHome home;
  home.installGlobals();
  EXPECT_EQ(nork::instanceLockPath(), globals().dataRoot + "/nork.lock");
  QDir().mkpath(globals().dataRoot);
  {
    nork::test::LockHolder other(nork::instanceLockPath(), F_RDLCK);
    ASSERT_TRUE(other.held());
    ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(home.file("elsewhere")));
    EXPECT_TRUE(nork::otherInstanceRuns());
    EXPECT_EQ(nork::holdInstanceLock().error(), "Nork уже працює з даними в «" + globals().dataRoot + "»");
  }
  EXPECT_FALSE(nork::otherInstanceRuns());
  EXPECT_FALSE(nork::otherInstanceRuns()) << "never its own";
  EXPECT_TRUE(nork::lockHeldAt(nork::instanceLockPath()));
  nork::test::LockHolder late(nork::instanceLockPath(), F_RDLCK);
  EXPECT_FALSE(late.held()) << "held while this process lives";
}

// A lock that cannot be taken or looked at counts as another copy running.
TEST(InstanceLock, AnUnusableLockCountsAsAnotherCopy) {
  struct Case {
    const char* what;
    std::function<void(const QString& root)> spoil;
  };
  const QList<Case> cases = {
      {"the lock is a folder", [](const QString& root) { QDir().mkpath(root + "/nork.lock"); }},
      {"the lock is a link",
       [](const QString& root) {
         QDir().mkpath(root);
         QFile::link(root + "/elsewhere", root + "/nork.lock");
       }},
      {"the data root is a file",
       [](const QString& root) {
         QDir().mkpath(QFileInfo(root).path());
         QFile f(root);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    home.installGlobals();
    c.spoil(globals().dataRoot);
    EXPECT_TRUE(nork::otherInstanceRuns());
    EXPECT_FALSE(nork::holdInstanceLock().error().isEmpty());
    EXPECT_FALSE(QFile::exists(globals().dataRoot + "/elsewhere"));
  }
}

}  // namespace
}  // namespace nork::test
