/*
 * Checks the shell quoting, the lookup of the installed root and the generated update script, the
 * last by running it with a real shell on real files. The fixture writes a package and the script
 * into one temporary folder, starts the script while a sleeping process plays the running program,
 * then kills that process so the script can go on. The word in the marker file tells which build
 * was started, and the installed tree and the work folder show what the script left.
 */
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "child_guard.h"
#include "install_fixture.h"
#include "updater/update_script.h"

namespace nork::test {
namespace {

TEST(UpdateScript, QuotedPathsReachTheShellUnchanged) {
  // A quote in the path closes the quoted run, adds an escaped quote and opens a new run.
  EXPECT_EQ(shellQuoted("/home/o/Tom's Apps"), "'/home/o/Tom'\\''s Apps'");
  const QString paths[] = {
      "/home/o/Tom's Apps/bin/nork",
      "/tmp/a b/$HOME/`id`/$(id)",
      "/tmp/\\\"q\"\\",
      "''",
      "",
      "-n",
      "/home/олена/Програми/Нарада — тест;rm -rf x&",
      "/tmp/new\nline",
      "*",
  };
  for (const QString& path : paths) {
    QProcess sh;
    // printf with %s reads no escapes in its argument and adds no line feed, so the output has to
    // equal the path; echo could swallow -n or change a backslash.
    sh.start("/bin/sh", {"-c", "printf '%s' " + shellQuoted(path)});
    ASSERT_TRUE(sh.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), path) << path.toStdString();
  }
}

TEST(UpdateScript, InstalledRoot) {
  // Only a folder named exactly bin is stepped over, so /opt/bin-old stays whole. The last path
  // has to be resolved first: /opt/nork/bin/../bin/nork is /opt/nork/bin/nork, which gives
  // /opt/nork.
  const struct {
    QString program;
    QString root;
  } cases[] = {
      {"/usr/local/bin/nork", "/usr/local"},
      {"/home/o/Nork — збірка/build/nork", "/home/o/Nork — збірка/build"},
      {"/opt/bin-old/nork", "/opt/bin-old"},
      {"/opt/nork/bin/../bin/nork", "/opt/nork"},
  };
  for (const auto& c : cases) EXPECT_EQ(installedRoot(c.program), c.root) << c.program.toStdString();
}

TEST(UpdateScript, EndsByStartingTheProgramWithoutAFinalLineFeed) {
  UpdateScriptPlan plan{42, "/opt/Tom's/bin/nork", "/opt/Tom's", "/tmp/p/Nork-1.8.tar.gz", "/tmp/p"};
  const QString script = updateScript(plan);
  // kill -0 sends no signal and only tells whether process 42 exists. The loop has to come first,
  // so that no file is replaced under a running program.
  EXPECT_TRUE(script.startsWith("#!/bin/sh\nwhile kill -0 42 2>/dev/null; do sleep 0.3; done\n"));
  EXPECT_TRUE(script.endsWith("\nexec '/opt/Tom'\\''s/bin/nork'")) << script.toStdString();
}

// The script run for real on an installed stand-in, after the process it
// waits for has ended.
class ScriptRun : public ::testing::Test {
 protected:
  // Returns the word the started program wrote, "new" or "old", or "not started" when there is no
  // marker.
  QString run(const QByteArray& package) {
    put(work.path() + "/Nork-1.8.tar.gz", package);
    UpdateScriptPlan plan;
    QProcess waited;
    dieWithTest(waited);
    waited.start("sleep", {"600"});
    EXPECT_TRUE(waited.waitForStarted());
    plan.pid = waited.processId();
    plan.program = installed.program;
    plan.root = installed.root;
    plan.package = work.path() + "/Nork-1.8.tar.gz";
    plan.work = work.path();
    put(work.path() + "/nork-update.sh", updateScript(plan).toUtf8());

    QProcess script;
    dieWithTest(script);
    script.start("/bin/sh", {work.path() + "/nork-update.sh"});
    EXPECT_TRUE(script.waitForStarted());
    waited.kill();
    // This also reaps the child: a killed but unreaped process still answers kill -0 and would
    // keep the script in its loop.
    waited.waitForFinished();
    EXPECT_TRUE(script.waitForFinished(60000));
    // The script ends in exec, so this is the exit code of the program it started.
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    return QString::fromUtf8(bytesOf(installed.marker).value_or("not started"));
  }

  QTemporaryDir base;
  QTemporaryDir work;
  // Must stay below base, whose path its initializer reads.
  InstalledProgram installed{base.path()};
};

TEST_F(ScriptRun, ANewBuildReplacesTheInstalledOneAndStarts) {
  // A file the package does not hold: the update has to lay its files over the tree, not swap the
  // whole tree.
  put(installed.root + "/share/other-program.txt", "not ours");
  EXPECT_EQ(run(newBuild(installed)), "new");
  EXPECT_EQ(bytesOf(installed.module), "new module");
  EXPECT_EQ(bytesOf(installed.root + "/share/nork/Нове — файл.txt"), "added");
  EXPECT_EQ(bytesOf(installed.root + "/share/other-program.txt"), "not ours");
  EXPECT_TRUE(QFileInfo(installed.program).isExecutable());
  // The package and the unpacked copy go; only the script stays.
  EXPECT_EQ(treeOf(work.path()), QStringList{"nork-update.sh"});
}

TEST_F(ScriptRun, WhatCannotBeInstalledLeavesTheOldProgramRunning) {
  const struct {
    const char* what;
    QByteArray package;
  } cases[] = {
      {"no program in the archive", packageOf({{"lib/nork/nork-web.so", "new module"}})},
      {"not an archive", "<html>not found</html>"},
      {"an empty file", ""},
  };
  for (const auto& c : cases) {
    // The rounds share one installed tree, so without this an "old" from the round before could
    // pass for a restart.
    QFile::remove(installed.marker);
    EXPECT_EQ(run(c.package), "old") << c.what;
    EXPECT_EQ(bytesOf(installed.module), "old module") << c.what;
    EXPECT_EQ(treeOf(work.path()), QStringList{"nork-update.sh"}) << c.what;
  }
}

TEST_F(ScriptRun, AFailedCopyPutsTheOldFilesBack) {
  // A folder where the new build has a file: the copy cannot replace it.
  put(installed.root + "/share/nork/Нове — файл.txt/inside", "a folder in the way");
  EXPECT_EQ(run(newBuild(installed)), "old");
  EXPECT_EQ(bytesOf(installed.module), "old module");
  EXPECT_EQ(bytesOf(installed.root + "/share/nork/Нове — файл.txt/inside"), "a folder in the way");
}

}  // namespace
}  // namespace nork::test
