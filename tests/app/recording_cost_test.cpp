// What a running meeting recording costs the rest of the program: the real
// program on a private X server and sound server, the recording started from
// the floating bar with real clicks, then ten seconds watched from outside.
// Beside the recording's own chunk writes nothing should touch the file
// system on every tick or frame, and the main thread should sleep.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "bar_desk.h"
#include "core/globals.h"
#include "hub_stub.h"
#include "program_run.h"
#include "recorder/recording_names.h"

namespace nork {
namespace {

// How long each measure runs, and what it may come to. The recording opens a
// chunk every few minutes and the ten-second check lists the (here empty)
// library once; everything else is waste.
constexpr int windowMs = 10000;
constexpr qint64 fileCallsBound = 400;
constexpr qint64 wakeUpsBound = 400;

qint64 mainThreadSwitches(qint64 pid) {
  QFile status(QString("/proc/%1/task/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  qint64 sum = 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("voluntary_ctxt_switches:") || line.startsWith("nonvoluntary_ctxt_switches:"))
      sum += line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
  return sum;
}

class RecordingCost : public test::BarDesk {
 protected:
  void SetUp() override {
    if (QStandardPaths::findExecutable("strace").isEmpty())
      GTEST_FAIL() << "strace is not installed (scripts/deps.sh installs it)";
    BarDesk::SetUp();
    if (HasFatalFailure()) return;
    env.insert("NORK_HUB", hub.apiBase());
  }

  // What strace said while attaching: a kernel that forbids tracing is a
  // machine that truly lacks the means; any other failure is the test's.
  QByteArray straceSaid;
  bool straceForbidden() const { return straceSaid.contains("Operation not permitted"); }

  // The chunk being written, once it has some seconds of sound in it.
  QString chunk() const {
    const QDir tmp(recorderTmpDir());
    const QStringList parts = tmp.entryList({"*.p001.aac"}, QDir::Files);
    return parts.isEmpty() ? QString() : tmp.filePath(parts.first());
  }

  // The file-system calls of every thread of `pid` over the window that name
  // a meeting's task or suggestion file, by strace; none when it cannot attach.
  std::optional<QStringList> meetingFileCalls(qint64 pid) {
    QTemporaryDir dir;
    const QString out = dir.filePath("calls.txt");
    QProcess strace;
    strace.start("strace", {"-f", "-e", "trace=%file", "-o", out, "-p", QString::number(pid)});
    if (!strace.waitForStarted(30000)) return std::nullopt;
    QByteArray& said = straceSaid;
    said.clear();
    if (!QTest::qWaitFor(
            [&] {
              said += strace.readAllStandardError();
              return said.contains("attached") || strace.state() == QProcess::NotRunning;
            },
            30000) ||
        strace.state() == QProcess::NotRunning)
      return std::nullopt;
    QTest::qWait(windowMs);
    ::kill(pid_t(strace.processId()), SIGINT);
    if (!strace.waitForFinished(30000)) return std::nullopt;
    QFile trace(out);
    if (!trace.open(QIODevice::ReadOnly)) return std::nullopt;
    const QRegularExpression own(R"(/(tasks|suggest)/[^"/]+\.json")");
    QStringList calls;
    for (const QString& line : QString::fromUtf8(trace.readAll()).split('\n'))
      if (own.match(line).hasMatch()) calls << line;
    return calls;
  }

  // The file-system calls of every thread of `pid` over the window, by strace,
  // with its table for a failure's message; none when it cannot attach.
  std::optional<std::pair<qint64, QString>> fileCalls(qint64 pid) {
    QTemporaryDir dir;
    const QString out = dir.filePath("calls.txt");
    QProcess strace;
    strace.setProcessChannelMode(QProcess::SeparateChannels);
    strace.start("strace", {"-f", "-c", "-e", "trace=%file", "-o", out, "-p", QString::number(pid)});
    if (!strace.waitForStarted(30000)) return std::nullopt;
    QByteArray& said = straceSaid;
    said.clear();
    if (!QTest::qWaitFor(
            [&] {
              said += strace.readAllStandardError();
              return said.contains("attached") || strace.state() == QProcess::NotRunning;
            },
            30000) ||
        strace.state() == QProcess::NotRunning)
      return std::nullopt;
    QTest::qWait(windowMs);
    ::kill(pid_t(strace.processId()), SIGINT);
    if (!strace.waitForFinished(30000)) return std::nullopt;
    QFile table(out);
    if (!table.open(QIODevice::ReadOnly)) return std::nullopt;
    const QString text = QString::fromUtf8(table.readAll());
    for (const QString& line : text.split('\n')) {
      const QStringList cols = line.simplified().split(' ');
      if (cols.size() >= 5 && cols.last() == "total") return std::pair{cols[3].toLongLong(), text};
    }
    return std::pair{qint64(0), text};
  }

  // xdotool on the program's display; what it printed, none when it failed.
  std::optional<QStringList> xdotool(const QStringList& args) {
    QProcess tool;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert("DISPLAY", xvfb.display());
    tool.setProcessEnvironment(e);
    tool.start("xdotool", args);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return QString::fromUtf8(tool.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
  }

  test::HubStub hub;
};

TEST_F(RecordingCost, TenSecondsOfRecordingTouchTheFileSystemLittleAndLetTheMainThreadSleep) {
  test::ProgramRun run(env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  // The orb opens the bar; "Нарада" starts the recording.
  clickMainTile("rec");
  if (HasFatalFailure()) return;
  // Under way: the chunk grows, and the bar has made way for the live panel.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(chunk()).size() > 8000; }, 60000))
      << "no recording is being written";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !barRect(); }, 30000)) << "the bar stays on the screen";
  const qint64 pid = run.process.processId();

  const qint64 before = mainThreadSwitches(pid);
  const qint64 grown = QFileInfo(chunk()).size();
  QTest::qWait(windowMs);
  const qint64 wakeUps = mainThreadSwitches(pid) - before;
  EXPECT_GT(QFileInfo(chunk()).size(), grown) << "the recording stopped";
  EXPECT_LE(wakeUps, wakeUpsBound) << "the main thread woke " << wakeUps << " times in 10 s";

  const auto calls = fileCalls(pid);
  if (!calls && straceForbidden())
    GTEST_SKIP() << "the kernel forbids strace here: " << straceSaid.toStdString();
  ASSERT_TRUE(calls) << "strace could not watch the program: " << straceSaid.toStdString();
  EXPECT_LE(calls->first, fileCallsBound) << calls->second.toStdString();
  std::printf("in %d ms of recording: %lld file-system calls, %lld main-thread wake-ups\n", windowMs,
              calls->first, wakeUps);
  EXPECT_GT(QFileInfo(chunk()).size(), grown);
}

// Once a recording is stopped and filed, its meeting is shown waiting for its
// transcript, and the program waits with it: nothing re-reads the meeting's
// files on a timer or keeps waking the main thread. Seen from outside: the
// file-system calls and the main thread's context switches over ten seconds.
TEST_F(RecordingCost, AStoppedRecordingLeavesTheMainThreadAsleep) {
  constexpr qint64 idleWakeUpsBound = 100;
  // The shown meeting's own files are read again only when they change.
  constexpr qsizetype idleMeetingReadsBound = 2;
  test::ProgramRun run(env);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitForStage("ready")) << run.stages().join(' ').toStdString();
  clickMainTile("rec");
  if (HasFatalFailure()) return;
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(chunk()).size() > 8000; }, 60000))
      << "no recording is being written";
  const qint64 pid = run.process.processId();
  // Alt+Super+. asks whether to stop, in a window of its own that takes the
  // keyboard; "Зупинити" is the button after the default "Продовжити запис".
  const auto shown = [&] {
    return xdotool({"search", "--onlyvisible", "--pid", QString::number(pid)}).value_or(QStringList()).size();
  };
  const qsizetype before = shown();
  ASSERT_TRUE(xdotool({"key", "alt+super+period"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown() > before; }, 30000)) << "no question to stop";
  ASSERT_TRUE(xdotool({"key", "--delay", "300", "Tab", "space"}));
  const auto filed = [&] {
    QDirIterator audio(globals().audioDir, {"*.m4a", "*.aac"}, QDir::Files);
    return audio.hasNext();
  };
  ASSERT_TRUE(QTest::qWaitFor(filed, 60000)) << "the recording was not stopped and filed";
  // The bar comes back in its idle face, then the program settles.
  ASSERT_TRUE(QTest::qWaitFor([&] { return barRect().has_value(); }, 30000)) << "the bar did not come back";
  // The quietest of a few spans counts: a busy machine only adds to a span.
  qint64 wakeUps = -1;
  for (int i = 0; i < 4 && wakeUps != 0; ++i) {
    const qint64 before = mainThreadSwitches(pid);
    QTest::qWait(windowMs);
    const qint64 span = mainThreadSwitches(pid) - before;
    if (wakeUps < 0 || span < wakeUps) wakeUps = span;
    if (wakeUps <= idleWakeUpsBound) break;
  }
  EXPECT_LE(wakeUps, idleWakeUpsBound) << "the main thread woke " << wakeUps << " times in 10 s";
  const auto calls = meetingFileCalls(pid);
  if (!calls && straceForbidden())
    GTEST_SKIP() << "the kernel forbids strace here: " << straceSaid.toStdString();
  ASSERT_TRUE(calls) << "strace could not watch the program: " << straceSaid.toStdString();
  std::printf(
      "in %d ms after a recording: %lld reads of a meeting's tasks or suggestions, %lld main-thread "
      "wake-ups\n",
      windowMs, qint64(calls->size()), wakeUps);
  EXPECT_LE(calls->size(), idleMeetingReadsBound) << calls->join('\n').toStdString();
}

}  // namespace
}  // namespace nork
