// The stand-in programs are run as real child processes; what they record and
// print must be exact, or tests of the code that drives them would lie.
#include <gtest/gtest.h>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include "support/standin.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

// Output stays as raw bytes, so a test can compare it exactly, before any decoding could hide a
// difference.
struct ProcessResult {
  QByteArray out;
  QByteArray err;
  int exitCode = -1;
  QProcess::ExitStatus status = QProcess::NormalExit;
};

// Feeds the whole input, ends it, waits up to ten seconds and only then collects both streams. The
// checks inside are non-fatal: after a failed start the function still returns a result, and the
// caller's own checks fail as well. An empty cwd leaves the child in the test's own directory.
ProcessResult run(const QString& program, const QStringList& args, const QByteArray& input = {},
                  const QString& cwd = {}) {
  QProcess process;
  if (!cwd.isEmpty()) process.setWorkingDirectory(cwd);
  process.start(program, args);
  EXPECT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
  process.write(input);
  // The child sees the end of its input only now. Without this, a program that reads standard
  // input to its end would hang until the wait below times out.
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(10000));
  return {process.readAllStandardOutput(), process.readAllStandardError(), process.exitCode(),
          process.exitStatus()};
}

class StandInTest : public ::testing::Test {
 protected:
  // Must stay declared before claude, whose initializer calls home.file(): members are initialized
  // in declaration order.
  TempHome home;
  QString claude = home.file(".local/bin/claude");
};

TEST_F(StandInTest, RecordsArgumentsStdinAndSurroundings) {
  const QString answer = "Ось підсумок: «усе гаразд» ✓\n";
  StandIn tool = StandIn::install(claude, {StandIn::step(answer)});
  ASSERT_TRUE(QFileInfo(claude).isExecutable());
  EXPECT_FALSE(QFileInfo(claude).isSymLink());

  const QByteArray input = "Текст наради\nрядок 2\n";
  const QString workDir = home.file("work");
  ASSERT_TRUE(QDir().mkpath(workDir));
  // "x y" holds a space and must arrive as one argument; joining the recorded arguments with "|"
  // below makes their borders visible.
  const ProcessResult result = run(claude, {"-p", "Підсумуй коротко", "--model", "x y"}, input, workDir);

  EXPECT_EQ(result.status, QProcess::NormalExit);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, answer.toUtf8());

  const QList<StandInCall> calls = tool.calls();
  ASSERT_EQ(calls.size(), 1);
  const StandInCall& call = calls.first();
  EXPECT_EQ(call.argv.join("|").toStdString(), "-p|Підсумуй коротко|--model|x y");
  // after() gives the argument that follows the named one, and an empty string when the name is
  // absent.
  EXPECT_EQ(call.after("--model").toStdString(), "x y");
  EXPECT_TRUE(call.after("--absent").isEmpty());
  EXPECT_EQ(call.argv0.toStdString(), claude.toStdString());
  EXPECT_EQ(call.stdinData, input);
  // Both sides are made canonical because the temporary directory may be reached through a
  // symbolic link, while a process sees its working directory resolved.
  EXPECT_EQ(QFileInfo(call.cwd).canonicalFilePath(), QFileInfo(workDir).canonicalFilePath());
  // run() sets no environment, so the child inherits the test's, where HOME is already the
  // temporary home.
  EXPECT_EQ(call.env.value("HOME").toStdString(), home.path().toStdString());
}

TEST_F(StandInTest, StepsAnswerInOrderAndTheLastRepeats) {
  // step() takes the standard output and the exit code; other behaviour is added as keys of the
  // JSON object it returns.
  QJsonObject failing = StandIn::step("", 3);
  failing["stderr"] = "помилка\n";
  StandIn tool = StandIn::install(claude, {StandIn::step("перша"), failing, StandIn::step("остання", 0)});

  struct Expected {
    QByteArray out;
    QByteArray err;
    int exitCode;
  };
  // Four runs against three steps: runs 0 and 1 take the first two, run 2 takes the last, and run
  // 3 finds no further step and gets the last again.
  const QList<Expected> expected = {
      {"перша", "", 0}, {"", "помилка\n", 3}, {"остання", "", 0}, {"остання", "", 0}};
  for (int i = 0; i < expected.size(); ++i) {
    const ProcessResult result = run(claude, {QString::number(i)});
    EXPECT_EQ(result.out.toStdString(), expected[i].out.toStdString()) << "call " << i;
    EXPECT_EQ(result.err.toStdString(), expected[i].err.toStdString()) << "call " << i;
    EXPECT_EQ(result.exitCode, expected[i].exitCode) << "call " << i;
  }
  const QList<StandInCall> calls = tool.calls();
  ASSERT_EQ(calls.size(), expected.size());
  // Each run was given its own index as its argument, so this proves that the calls are recorded
  // in the order they were made.
  for (int i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i].argv.join("|").toStdString(), std::to_string(i));

  // New steps and a cleared record start again from the first step.
  tool.setSteps({StandIn::step("знову")});
  tool.clearCalls();
  EXPECT_EQ(run(claude, {}).out.toStdString(), "знову");
  EXPECT_EQ(tool.calls().size(), 1);
}

TEST_F(StandInTest, WithoutScriptRecordsAndExitsQuietly) {
  StandIn tool = StandIn::install(claude);
  // The steps live in a file beside the program, named after it. With that file gone the program
  // must still record its call, print nothing and exit with 0.
  QFile::remove(claude + ".script.json");
  const ProcessResult result = run(claude, {"a"}, "x");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.out.isEmpty());
  EXPECT_TRUE(result.err.isEmpty());
  EXPECT_EQ(tool.calls().size(), 1);
}

TEST_F(StandInTest, WritesFilesNamedByItsArguments) {
  const QString whisper = home.file(".local/share/whisper/whisper-cli");
  QJsonObject step = StandIn::step("done\n");
  // Placeholders are filled from the call's own arguments, in paths and contents alike.
  // {after:-of} becomes the argument after -of; {arg3} counts from zero without the program's
  // name: -m, model.bin, -f, audio.wav, so it yields audio.wav.
  step["writeFiles"] = QJsonArray{
      QJsonObject{{"path", "{after:-of}.txt"}, {"content", "Добрий день\n"}},
      QJsonObject{{"path", "{after:-of}.srt"}, {"content", "1\n00:00:00,000 --> 00:00:01,000\n{arg3}\n"}},
  };
  StandIn::install(whisper, {step});

  const QString outBase = home.file("out/rec 1");
  const ProcessResult result =
      run(whisper, {"-m", "model.bin", "-f", "audio.wav", "-l", "uk", "-otxt", "-osrt", "-of", outBase});
  EXPECT_EQ(result.exitCode, 0);

  QFile txt(outBase + ".txt");
  ASSERT_TRUE(txt.open(QIODevice::ReadOnly));
  EXPECT_EQ(txt.readAll().toStdString(), "Добрий день\n");
  QFile srt(outBase + ".srt");
  ASSERT_TRUE(srt.open(QIODevice::ReadOnly));
  EXPECT_EQ(srt.readAll().toStdString(), "1\n00:00:00,000 --> 00:00:01,000\naudio.wav\n");
}

TEST_F(StandInTest, LeavesOpenStdinAloneWhenToldAndRecordsBeforeItsGateOpens) {
  QJsonObject step = StandIn::step("ready");
  step["readStdin"] = false;
  step["stdoutBefore"] = "held ";
  // The gate splits the output: "held " from stdoutBefore is printed before the wait, the step's
  // own "ready" after the gate opens.
  StandIn tool = StandIn::install(claude, {StandIn::gated("answer", step)});

  QProcess process;
  process.start(claude, {"serve"});
  ASSERT_TRUE(process.waitForStarted());
  // The record and the first words appear while the program waits at its gate.
  ASSERT_TRUE(tool.waitForCalls(1, 30000));
  // Five bytes are the length of "held ". Waiting for all of them avoids reading half a word from
  // the pipe, and qWaitFor keeps events running so that QProcess can take the data in.
  ASSERT_TRUE(QTest::qWaitFor([&] { return process.bytesAvailable() >= 5; }, 30000));
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), "held ");
  EXPECT_EQ(process.state(), QProcess::Running);
  tool.openGate("answer");
  // Stdin is never closed: the program must finish anyway.
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), "ready");
  // With readStdin false the record holds no input.
  EXPECT_TRUE(tool.calls().first().stdinData.isEmpty());

  // Once open, the gate holds nobody.
  EXPECT_EQ(run(claude, {"again"}).out.toStdString(), "held ready");
  // A new round of calls starts with the gates closed.
  tool.clearCalls();
  QProcess held;
  held.start(claude, {"third"});
  ASSERT_TRUE(held.waitForStarted(30000));
  ASSERT_TRUE(tool.waitForCalls(1, 30000));
  EXPECT_EQ(held.state(), QProcess::Running);
  tool.openGate("answer");
  EXPECT_TRUE(held.waitForFinished(30000));
}

TEST_F(StandInTest, CrashStepEndsWithACrash) {
  QJsonObject step = StandIn::step("partial");
  // QProcess reports CrashExit when a signal ends the child, which an ordinary non-zero exit code
  // does not cause.
  step["crash"] = true;
  StandIn tool = StandIn::install(claude, {step});

  const ProcessResult result = run(claude, {"x"}, "input", home.path());
  EXPECT_EQ(result.status, QProcess::CrashExit);
  // The record is written before the crash, so the call is not lost.
  EXPECT_EQ(tool.calls().size(), 1);
  // The child ran with the home as its working directory, where a core file would land under the
  // usual relative core pattern; none may be left there.
  EXPECT_FALSE(QDir(home.path()).entryList({"core*"}).size() > 0);
}

}  // namespace
}  // namespace nork::test
