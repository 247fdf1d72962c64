// The one runner of outside programs, with real programs: input written while
// output is read, output and error capped with the program stopped, what a
// program leaves in the background, the time limit, a program that is not
// there, the blocking form on a pool thread, and the detached form.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent>

#include "child_guard.h"
#include "platform/program_run.h"
#include "temp_home.h"

namespace nork {
namespace {

ProgramRunSpec shell(const QString& script) {
  ProgramRunSpec spec;
  spec.program = QStringLiteral("/bin/sh");
  spec.arguments = {QStringLiteral("-c"), script};
  return spec;
}

// Runs on this thread's event loop; the outcome and the program's pid.
struct Ran {
  std::optional<Result<ProgramOutput>> outcome;
  qint64 pid = 0;
};

Ran run(ProgramRunSpec spec) {
  Ran ran;
  ProgramRun program(std::move(spec));
  program.start([&](const Result<ProgramOutput>& r) { ran.outcome = r; });
  ran.pid = program.pid();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ran.outcome.has_value(); }, 30000));
  return ran;
}

// Far more input than a pipe holds goes in while the same comes back out:
// written all at once before reading, the two would block each other.
TEST(ProgramRun, InputIsWrittenWhileOutputIsRead) {
  const QByteArray text = QStringLiteral("Рядок — для cat\n").toUtf8().repeated(300000);  // about 6 MB
  ProgramRunSpec spec;
  spec.program = QStringLiteral("/bin/cat");
  spec.input = text;
  const Ran ran = run(spec);
  ASSERT_TRUE(ran.outcome && ran.outcome->ok()) << ran.outcome->error().toStdString();
  EXPECT_EQ((*ran.outcome)->out, text);
  EXPECT_TRUE((*ran.outcome)->exitedZero());
}

// A program that never stops writing is stopped at the cap, on either stream,
// with its helpers; what it wrote is not kept.
TEST(ProgramRun, EndlessOutputIsStoppedAtTheCap) {
  const struct {
    const char* name;
    const char* script;
  } cases[] = {{"standard output", "yes 'Відповідь без кінця'"},
               {"standard error", "yes 'Помилка без кінця' >&2"},
               {"from a helper that ignores SIGTERM", "trap '' TERM; (trap '' TERM; exec yes) & wait"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRunSpec spec = shell(c.script);
    spec.outputCap = spec.errorCap = 1 << 20;
    spec.grace = std::chrono::milliseconds(200);
    const Ran ran = run(spec);
    ASSERT_TRUE(ran.outcome);
    EXPECT_FALSE(ran.outcome->ok());
    EXPECT_EQ(ran.outcome->error(), QStringLiteral("sh вивела забагато — її зупинено"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return ::kill(-pid_t(ran.pid), 0) != 0; }, 10000))
        << "its group is gone";
  }
}

// The live processes of process group `group`, from /proc.
QList<qint64> groupMembers(qint64 group) {
  QList<qint64> members;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 pid = entry.toLongLong(&number);
    if (!number) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    // "pid (name) state ppid pgrp …": the name may hold blanks and brackets.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() > 2 && fields[0] != "Z" && fields[2].toLongLong() == group) members << pid;
  }
  return members;
}

// A program that leaves something running in the background and ends on its
// own: what it left goes with it, whether it still holds the output or not.
TEST(ProgramRun, WhatAProgramLeavesInTheBackgroundEndsWithIt) {
  const struct {
    const char* name;
    const char* script;
  } cases[] = {{"holding the output", "sleep 300 & echo $!"},
               {"away from the output, deaf to SIGTERM",
                "trap '' TERM; sleep 300 >/dev/null 2>&1 </dev/null & echo $!"},
               {"a grandchild", "(sh -c 'sleep 300' >/dev/null 2>&1 &); echo 0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Ran ran = run(shell(c.script));
    ASSERT_TRUE(ran.outcome && ran.outcome->ok());
    EXPECT_TRUE((*ran.outcome)->exitedZero());
    const qint64 background = (*ran.outcome)->out.trimmed().toLongLong();
    if (background > 0) EXPECT_TRUE(QTest::qWaitFor([&] { return test::processGone(background); }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return groupMembers(ran.pid).isEmpty(); }, 10000))
        << "left in its group: " << groupMembers(ran.pid).size();
  }
}

TEST(ProgramRun, AProgramPastItsTimeIsStoppedAndOneNotThereIsSaid) {
  ProgramRunSpec late = shell("trap '' TERM; sleep 600");
  late.timeout = std::chrono::milliseconds(300);
  late.grace = std::chrono::milliseconds(200);
  const Ran stopped = run(late);
  ASSERT_TRUE(stopped.outcome);
  EXPECT_EQ(stopped.outcome->error(), QStringLiteral("sh не закінчила роботу вчасно — її зупинено"));
  EXPECT_TRUE(test::processGone(stopped.pid));

  test::TempHome home;
  ProgramRunSpec missing;
  missing.program = home.file("bin/Немає такої програми");
  const Ran none = run(missing);
  ASSERT_TRUE(none.outcome);
  EXPECT_EQ(none.outcome->error(), QStringLiteral("Не вдалося запустити Немає такої програми"));
}

// The blocking form on the shared pool's threads, several at once: each
// returns with its own output.
TEST(ProgramRun, TheBlockingFormRunsOnPoolThreads) {
  QList<QFuture<QByteArray>> runs;
  for (int i = 0; i < 3; ++i)
    runs.append(QtConcurrent::run([i] {
      const Result<ProgramOutput> r = runProgram(shell(QStringLiteral("sleep 0.2; echo Запуск %1").arg(i)));
      return r ? r->out : r.error().toUtf8();
    }));
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs[i].isFinished(); }, 30000));
    EXPECT_EQ(runs[i].result(), QStringLiteral("Запуск %1\n").arg(i).toUtf8());
  }
}

// The detached form: the program gets its folder, environment and an empty
// standard input, is not this process's child, and keeps running once the
// call returns; a program that is not there is said.
TEST(ProgramRun, TheDetachedFormStartsAProgramThatIsNotOurs) {
  test::TempHome home;
  const QString folder = home.file("Робоча тека — сервер");
  ASSERT_TRUE(QDir().mkpath(folder));
  DetachedRunSpec spec;
  spec.program = QStringLiteral("/bin/sh");
  spec.arguments = {
      QStringLiteral("-c"),
      QStringLiteral("read -r line; echo \"$$|$PPID|[$line]|$PWD|$NORK_DETACHED_MARK\" > звіт.part; "
                     "mv звіт.part звіт; exec sleep 300")};
  spec.workingDirectory = folder;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("NORK_DETACHED_MARK"), QStringLiteral("Мітка"));
  spec.environment = env;
  const Result<qint64> started = startDetached(spec);
  ASSERT_TRUE(started.ok()) << started.error().toStdString();
  const QString report = folder + QStringLiteral("/звіт");
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(report); }, 30000));
  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList fields = QString::fromUtf8(file.readAll()).trimmed().split(QLatin1Char('|'));
  ASSERT_EQ(fields.size(), 5) << fields.join('|').toStdString();
  EXPECT_EQ(fields[0].toLongLong(), *started);
  EXPECT_NE(fields[1].toLongLong(), qint64(::getpid())) << "a child of ours";
  EXPECT_EQ(fields[2], QStringLiteral("[]")) << "standard input reads nothing";
  EXPECT_EQ(fields[3], folder);
  EXPECT_EQ(fields[4], QStringLiteral("Мітка"));
  EXPECT_FALSE(test::processGone(*started)) << "still running";
  // The shell became the sleep: nothing of it outlives the kill.
  ::kill(pid_t(*started), SIGKILL);
  EXPECT_TRUE(QTest::qWaitFor([&] { return test::processGone(*started); }, 10000));

  DetachedRunSpec missing;
  missing.program = home.file("bin/Немає такої програми");
  const Result<qint64> none = startDetached(missing);
  EXPECT_FALSE(none.ok());
  EXPECT_FALSE(none.error().isEmpty());
}

}  // namespace
}  // namespace nork
