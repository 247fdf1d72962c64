// The folders a run keeps its private files in, and the removal at start of
// those a crashed run left: only ours, only of ended processes, never through
// a link.
#include <gtest/gtest.h>
#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>

#include <sys/stat.h>

#include "platform/private_folders.h"
#include "support/file_fixture.h"
#include "support/scoped_env.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

// The id of a process that has ended.
qint64 endedPid() {
  QProcess p;
  p.start(QStringLiteral("true"), {});
  p.waitForFinished();
  return p.processId() > 0 ? p.processId() : 999999;
}

TEST(PrivateFolders, AreTheUsersOwnAndNamedByTheirProcess) {
  TempHome home;
  QDir().mkpath(home.file("tmp"));
  const ScopedEnv tmp("TMPDIR", QFile::encodeName(home.file("tmp")));
  const QString made = makePrivateFolder("work");
  ASSERT_FALSE(made.isEmpty());
  // The dash after the process id closes the number: without it, a folder made for process 1234
  // would also pass as one of process 123.
  EXPECT_TRUE(made.startsWith(home.file("tmp") + "/nork-work-" +
                              QString::number(QCoreApplication::applicationPid()) + "-"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(made).constData(), &st), 0);
  // The mask drops the file type bits, so a directory mode of 040700 compares as 0700: full access
  // for the owner and none for group or others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(removeLeftoverPrivateFolders(), 0) << "a running process keeps its folders";
  EXPECT_TRUE(QFileInfo(made).isDir());
}

TEST(PrivateFolders, OnlyFoldersOfEndedRunsGoAtStart) {
  TempHome home;
  QDir().mkpath(home.file("tmp"));
  QDir().mkpath(home.file("run"));
  const ScopedEnv tmp("TMPDIR", QFile::encodeName(home.file("tmp")));
  const ScopedEnv runtime("XDG_RUNTIME_DIR", QFile::encodeName(home.file("run")));
  const QString dead = QString::number(endedPid());
  const QString own = QString::number(QCoreApplication::applicationPid());
  // A running process other than this one, so that sparing only the caller's own id is not enough
  // to pass. Its id is read after the start has been confirmed.
  QProcess alive;
  alive.start(QStringLiteral("sleep"), {QStringLiteral("60")});
  ASSERT_TRUE(alive.waitForStarted());
  const QString live = QString::number(alive.processId());

  // One folder lies under the runtime directory and two under TMPDIR, so both places must be
  // searched. Each holds a file, so removal has to work on folders that are not empty.
  const QStringList gone{
      put(home.file("run/nork-ai-" + dead + "-a1B2c3/1234.in"), "транскрипт"),
      put(home.file("tmp/nork-work-" + dead + "-Zz09Aa/zapys.m4a"), "аудіо"),
      put(home.file("tmp/nork-audio-" + dead + "-xyzXYZ/nork-heard-Нарада.m4a"), "аудіо"),
  };
  // Each entry fails a different condition: own id, live id, another kind of name, a
  // three-character ending instead of six, a plain file, and a folder outside both places.
  const QStringList kept{
      put(home.file("tmp/nork-work-" + own + "-abcdef/a.wav"), "своє"),
      put(home.file("tmp/nork-work-" + live + "-abcdef/a.wav"), "живе"),
      put(home.file("tmp/nork-test-" + dead + "-abcdef/x"), "чуже"),
      put(home.file("tmp/nork-work-" + dead + "-abc/x"), "не та форма"),
      put(home.file("tmp/nork-work-" + dead + "-fffff1"), "файл, не тека"),
      put(home.file("elsewhere/keep.txt"), "поза"),
  };
  // The link's name has a removable kind, an ended id and a six-character ending, so only its
  // being a link spares it. Following it would delete keep.txt.
  ASSERT_TRUE(QFile::link(home.file("elsewhere"), home.file("tmp/nork-audio-" + dead + "-linkd1")));

  // The count is of folders removed, one from run and two from tmp.
  EXPECT_EQ(removeLeftoverPrivateFolders(), 3);
  for (const QString& f : gone) EXPECT_FALSE(QFileInfo(QFileInfo(f).path()).exists()) << f.toStdString();
  for (const QString& f : kept) EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
  EXPECT_TRUE(QFileInfo(home.file("tmp/nork-audio-" + dead + "-linkd1")).isSymLink());

  // The sleeper must live through the removal above; had it ended sooner, its folder would count
  // as a leftover.
  alive.kill();
  alive.waitForFinished();
}

}  // namespace
}  // namespace nork::test
