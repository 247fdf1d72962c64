// The real program started with neither HOME nor NORK_HOME: it says why it
// cannot start, in a message box and on standard error, ends with a failure
// and leaves nothing behind, not at the file system's root nor in its folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "child_guard.h"
#include "temp_home.h"
#include "xvfb.h"

namespace nork::test {
namespace {

QStringList xdotool(const QString& display, const QStringList& args) {
  QProcess tool;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("DISPLAY", display);
  tool.setProcessEnvironment(env);
  tool.start("xdotool", args);
  if (!tool.waitForFinished(10000)) return {};
  return QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Every path under `root`, hidden ones too.
QStringList treeUnder(const QString& root) {
  QStringList out;
  QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) out << it.next();
  out.sort();
  return out;
}

TEST(NoHome, TheProgramSaysWhyAndEndsWithoutWritingAnything) {
  // The desktop's own folders (XDG_*) stay in a temporary home, as a session
  // sets them; only the two homes are empty.
  TempHome home;
  Xvfb x;
  ASSERT_TRUE(x.start("800x600x24"));
  QTemporaryDir cwd;
  ASSERT_TRUE(cwd.isValid());
  ASSERT_FALSE(QFileInfo::exists("/whisper")) << "left by something else; the test cannot tell";
  const QStringList before = treeUnder(home.file("whisper"));

  QProcess program;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", "");
  env.insert("NORK_HOME", "");
  env.insert("QT_QPA_PLATFORM", "xcb");
  env.insert("DISPLAY", x.display());
  env.insert("NORK_TEST_STAGES", "1");
  program.setProcessEnvironment(env);
  program.setWorkingDirectory(cwd.path());
  dieWithTest(program);
  program.start(NORK_APP_PATH, {});
  ASSERT_TRUE(program.waitForStarted(30000));

  QByteArray out;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        out += program.readAllStandardOutput();
        return out.contains("no-home\n") || program.state() == QProcess::NotRunning;
      },
      60000));
  ASSERT_TRUE(out.contains("no-home\n")) << out.toStdString();
  // The box waits for the person; its OK button ends the program.
  const QString pid = QString::number(program.processId());
  QStringList shown;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        shown = xdotool(x.display(), {"search", "--onlyvisible", "--pid", pid});
        return !shown.isEmpty();
      },
      30000))
      << "no message box";
  EXPECT_EQ(program.state(), QProcess::Running) << "ended before the box was answered";
  xdotool(x.display(), {"key", "--window", shown.first(), "Return"});
  ASSERT_TRUE(program.waitForFinished(30000)) << "the box did not end the program";

  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1);
  const QString said = QString::fromUtf8(program.readAllStandardError());
  EXPECT_TRUE(said.contains("Nork не може почати роботу: не задано домашньої папки (змінні HOME і NORK_HOME"))
      << said.toStdString();
  EXPECT_FALSE(out.contains("ready")) << out.toStdString();
  EXPECT_FALSE(QFileInfo::exists("/whisper"));
  EXPECT_TRUE(QDir(cwd.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
      << QDir(cwd.path())
             .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
             .join(' ')
             .toStdString();
  // Nor in the desktop's folders, where its settings and logs would go (the
  // graphics library's own cache may appear there).
  EXPECT_EQ(treeUnder(home.file("whisper")), before);
  EXPECT_FALSE(QFileInfo::exists(home.file(".config/nork")));
  EXPECT_FALSE(QFileInfo::exists(home.file(".local/state/nork")));
}

}  // namespace
}  // namespace nork::test
