// The real program started over a data folder that something hostile or a
// crash has left behind: FIFOs and links to /dev/zero where its login, its
// locks, its lists, its logs and its clipboard history belong, and the
// temporary files of saves killed halfway.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>

#include <sys/stat.h>

#include "core/defaults.h"
#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "net/auth_store.h"
#include "portable/list_files.h"
#include "portable/portable_paths.h"
#include "program_run.h"
#include "screenshot/shot_log.h"
#include "temp_home.h"

namespace nork::test {
namespace {

// The leftovers of saves under `root`, by their names.
QStringList leftoversUnder(const QString& root) {
  QStringList out;
  QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    if (isSaveLeftover(QFileInfo(path).fileName())) out << path;
  }
  return out;
}

TEST(HostileStart, FifosAndDevicesWhereItsFilesBelongNeitherHoldNorFeedTheStart) {
  for (const bool fifo : {true, false}) {
    SCOPED_TRACE(fifo ? "FIFOs" : "links to /dev/zero");
    TempHome home;
    home.installGlobals("kalyn");
    const QStringList planted{authFile(),
                              defaultsPath() + ".lock",
                              listLockPath(),
                              globals().workingFile,
                              globals().failedFile,
                              globals().seenFile,
                              globals().dataRoot + "/done.tsv",
                              globals().hubSecret,
                              shotLogPath(),
                              globals().home + "/whisper/clipboard/clip.json",
                              globals().home + "/whisper/clipboard/paste.log"};
    for (const QString& path : planted) {
      QDir().mkpath(QFileInfo(path).path());
      if (fifo)
        ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0) << path.toStdString();
      else
        ASSERT_TRUE(QFile::link("/dev/zero", path)) << path.toStdString();
    }
    QProcessEnvironment env;
    // The worker runs too, with its lists and their lock.
    env.insert("NORK_PORTABLE", "1");
    ProgramRun run(env);
    ASSERT_TRUE(run.started());
    ASSERT_TRUE(run.waitForStage("ready", 60000)) << run.stages().join(' ').toStdString();
    // Small: nothing was read from a device.
    QFile status(QStringLiteral("/proc/%1/status").arg(run.process.processId()));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(status.readAll());
    const qsizetype at = text.indexOf("VmRSS:");
    ASSERT_GE(at, 0);
    const qint64 kb =
        text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().split(' ').first().toLongLong();
    EXPECT_LT(kb, 1 << 20) << "kB resident";
    run.process.terminate();
    ASSERT_TRUE(run.waitForEnd(30000));
    EXPECT_EQ(run.process.exitCode(), 0);
    for (const QString& path : planted) {
      struct stat st {};
      ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
      EXPECT_TRUE(fifo ? S_ISFIFO(st.st_mode) : S_ISLNK(st.st_mode)) << path.toStdString();
    }
  }
}

TEST(HostileStart, TheNextStartRemovesWhatKilledSavesLeft) {
  TempHome home;
  home.installGlobals("kalyn");
  const QString root = globals().dataRoot;
  // Kill the saving probe at random moments until some of its saves were cut
  // short; the first run saves every store whole before it may be killed.
  for (int attempt = 0; attempt < 60 && leftoversUnder(root).size() < 3; ++attempt) {
    QProcess child;
    child.start(NORK_SAVE_PROBE, {});
    const QByteArray line = attempt == 0 ? "saved\n" : "saving\n";
    QByteArray out;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          out += child.readAllStandardOutput();
          return out.contains(line) || child.state() == QProcess::NotRunning;
        },
        60000));
    ASSERT_EQ(child.state(), QProcess::Running) << out.toStdString();
    QTest::qWait(int(QRandomGenerator::global()->bounded(5, 80)));
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished(10000));
  }
  const QStringList left = leftoversUnder(root);
  ASSERT_FALSE(left.isEmpty()) << "no save was cut short";
  // Each store that was saved whole still reads.
  EXPECT_TRUE(readBytes(root + "/library.json").has_value());

  ProgramRun run;
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready", 60000)) << run.stages().join(' ').toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return leftoversUnder(root).isEmpty(); }, 20000))
      << leftoversUnder(root).join('\n').toStdString();
  run.process.terminate();
  ASSERT_TRUE(run.waitForEnd(30000));
  EXPECT_TRUE(leftoversUnder(root).isEmpty()) << leftoversUnder(root).join('\n').toStdString();
  EXPECT_TRUE(readBytes(root + "/library.json").has_value());
}

}  // namespace
}  // namespace nork::test
