#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>
#include <csignal>

#include "ai/ai_tool.h"
#include "ai/notify.h"
#include "bounded_wait.h"
#include "child_guard.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "library/sections.h"
#include "notification_server.h"
#include "platform/child_processes.h"
#include "platform/dbus/dbus_notifications.h"
#include "private_bus.h"
#include "result_checks.h"
#include "scoped_env.h"
#include "standin.h"
#include "tasks/ai_items.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::processGone;
using test::StandIn;

// waitFor wants a result with a default value.
QCoro::Task<std::optional<Result<QString>>> held(QCoro::Task<Result<QString>> task) {
  // The Result becomes a filled optional here, which is what the dereference in wait() relies on.
  co_return co_await std::move(task);
}

// Takes the task by value, so a test that started a run earlier has to move it in and cannot wait
// for it twice.
Result<QString> wait(QCoro::Task<Result<QString>> task) {
  return *test::waitDone(held(std::move(task)));
}

Result<QString> ask(const QString& prompt, const QByteArray& input) {
  return wait(askClaude(prompt, input));
}

// Hidden entries count too, so a leftover dot file is noticed. A folder that does not exist also
// gives an empty list, so an empty result does not prove that the folder is there.
QStringList leftIn(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// A process that is gone, or dead and waiting to be reaped by someone else.
class AiTool : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    tool = std::make_unique<StandIn>(StandIn::install(globals().claude));
  }
  test::TempHome home;
  std::unique_ptr<StandIn> tool;
};

// An answer is a normal exit with something other than blanks on stdout, and it comes back
// untouched, line break included. In the other cases the failure text is stdout followed directly
// by stderr, trimmed and with the tool's name replaced; if that leaves nothing, a fixed sentence
// stands in.
TEST_F(AiTool, AnswersAndFailuresAsTheToolEnds) {
  struct Case {
    const char* name;
    QJsonObject step;
    std::optional<QString> text;
    // Stays empty where an answer is expected, because r.error() is compared in both outcomes.
    QString failure;
  };
  // The step is taken by value, so each case changes its own copy and calls can be nested, as the
  // crash case does.
  const auto with = [](QJsonObject step, const char* key, const QJsonValue& v) {
    step.insert(QLatin1String(key), v);
    return step;
  };
  // The two-word name must be replaced before the one-word name. The other way round, "Claude Code
  // too" would turn into "Nork AI Code too".
  const QList<Case> cases{
      {"two letters and a line break", StandIn::step("ок\n"), QString("ок\n"), {}},
      {"blanks only", StandIn::step("  \n\t\n"), std::nullopt, "Nork AI не відповів"},
      {"the two-word name on stderr",
       with(StandIn::step("", 1), "stderr", "  Error: Claude Code could not log in\n"), std::nullopt,
       "Error: Nork AI could not log in"},
      {"the one-word name", with(StandIn::step("", 1), "stderr", "Claude is busy; Claude Code too"),
       std::nullopt, "Nork AI is busy; Nork AI too"},
      {"stdout first, nothing between", with(StandIn::step("одне", 2), "stderr", "друге"), std::nullopt,
       "однедруге"},
      {"an error exit with text on stdout", StandIn::step("Claude: ліміт\n", 1), std::nullopt,
       "Nork AI: ліміт"},
      {"an error exit saying nothing", StandIn::step("", 3), std::nullopt, "Nork AI не відповів"},
      {"a crash", with(with(StandIn::step(""), "crash", true), "stderr", "впав"), std::nullopt, "впав"},
  };
  // Starts like an option and holds quotes, line breaks and a second option-like line. It must
  // still arrive as one unchanged argument, which splitting or shell quoting would spoil.
  const QString prompt = "--version\n\"лапки\" і 'ще'\n-p рядок";
  // The zero byte is appended on its own because a literal converted to QByteArray ends at its
  // first zero. Input handled as a C string would lose the last word.
  const QByteArray input = QByteArray("Стенограма\n[00:01] текст\n") + '\0' + QByteArray("байт");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Earlier cases leave their calls recorded; without this calls[0] would belong to the first
    // case.
    tool->clearCalls();
    tool->setSteps(QJsonArray{c.step});
    const Result<QString> r = ask(prompt, input);
    EXPECT_EQ(r.ok(), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(r.value(), *c.text);
    }
    EXPECT_EQ(r.error(), c.failure);

    const QList<test::StandInCall> calls = tool->calls();
    // Stops the test here on a wrong count, since the lines below index the list. It also shows
    // that a failed run is not tried again.
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].argv, QStringList({"-p", prompt, "--tools", "", "--no-session-persistence"}));
    EXPECT_EQ(calls[0].stdinData, input);
    EXPECT_EQ(calls[0].cwd, aiWorkFolder());
    // With its own group, a signal sent to the group reaches the tool's children but not the test
    // program.
    EXPECT_EQ(calls[0].pgid, calls[0].pid) << "the tool leads a process group of its own";
    EXPECT_EQ(leftIn(aiWorkFolder()), QStringList());
  }
}

TEST_F(AiTool, TheWorkFolderIsTheUsersOwnAndKeepsNothing) {
  tool->setSteps(QJsonArray{StandIn::step("так")});
  ASSERT_OK(ask("p", "вхід"));
  const QString folder = aiWorkFolder();
  // Only the beginning of the path is fixed; whatever follows the prefix is left open.
  EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/nork-ai-"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  // The mask drops the file type bits of st_mode, leaving the permissions: full access for the
  // owner and none for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(leftIn(folder), QStringList());

  // A folder that went away is made again.
  QDir(folder).removeRecursively();
  // The folder must be made on demand for each run; creating it once per program would make this
  // second question fail.
  EXPECT_OK(ask("p", "вхід"));
  EXPECT_TRUE(QFileInfo(aiWorkFolder()).isDir());
}

TEST_F(AiTool, TheInputFileIsPrivateWhileTheToolRuns) {
  QJsonObject held = StandIn::step("так");
  held.insert("readStdin", false);
  tool->setSteps(QJsonArray{StandIn::gated("answer", held)});
  auto task = askClaude("p", "таємна нарада");
  // The files are looked at only after the tool has recorded its call, as before that the input
  // might not have been written yet.
  ASSERT_TRUE(tool->waitForCalls(1, 30000));
  const QStringList files = leftIn(aiWorkFolder());
  ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
  for (const QString& name : files) {
    EXPECT_TRUE(name.endsWith(".in")) << name.toStdString();
    // Measures the part before the first dot, so the ".in" ending is not among the 36 characters.
    EXPECT_EQ(name.section('.', 0, 0).size(), 36);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(aiWorkFolder() + "/" + name).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << name.toStdString();
  }
  // Must come before the wait below: with the gate closed the tool does not answer.
  tool->openGate("answer");
  EXPECT_OK(wait(std::move(task)));
  EXPECT_EQ(leftIn(aiWorkFolder()), QStringList());
}

// The failure names the file and says what is wrong with it.
TEST_F(AiTool, AToolThatCannotStartIsNamedAndLeavesNoFiles) {
  const QString tool = globals().claude;
  // The file is still there but nobody may execute it, which has a message of its own. This case
  // goes first because the next one deletes the file.
  ASSERT_TRUE(QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner));
  Result<QString> r = ask("p", "вхід");
  EXPECT_EQ(r.error(), "Не вдалося запустити Nork AI: файл " + tool + " не можна виконати");
  EXPECT_EQ(leftIn(aiWorkFolder()), QStringList());

  QFile::remove(tool);
  r = ask("p", "вхід");
  EXPECT_EQ(r.error(), "Не вдалося запустити Nork AI: не знайдено файл " + tool);
  EXPECT_EQ(leftIn(aiWorkFolder()), QStringList());
}

// The tool would sleep for 120 seconds, the limit is 3, and the result must be there within 30. So
// a pass means the run was cut short by the limit and did not simply end.
TEST_F(AiTool, AToolPastItsTimeIsStoppedWithItsWholeGroup) {
  // Long enough for the stand-in to start and record itself on a busy machine.
  test::ScopedEnv limit("NORK_TEST_AI_TIMEOUT_MS", "3000");
  struct Case {
    const char* name;
    // Such a process ignores the polite request, so it goes away only if SIGKILL follows, which no
    // process can ignore.
    bool ignoreTerm;
    bool helper;  // leaves a child in its group
    bool helperIgnoresTerm;
    // Written to stdout before the sleep. What was printed by the time of the stop becomes the
    // failure text, never an answer; if nothing was printed, the fixed sentence is used.
    QString before;
    QString failure;
  };
  const QList<Case> cases{
      {"stops when asked", false, false, false, "половина відповіді", "половина відповіді"},
      {"ignores SIGTERM and leaves a child", true, true, true, "", "Nork AI не відповів"},
      // The tool goes at once; the helper it leaves goes with it.
      {"stops but its helper ignores SIGTERM", false, true, true, "", "Nork AI не відповів"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tool->clearCalls();
    QJsonObject step = StandIn::step("ніколи");
    step.insert("sleepMs", 120000);
    step.insert("stdoutBefore", c.before);
    step.insert("ignoreTerm", c.ignoreTerm);
    step.insert("child", c.helper);
    step.insert("childIgnoresTerm", c.helperIgnoresTerm);
    tool->setSteps(QJsonArray{step});
    QElapsedTimer clock;
    clock.start();
    const Result<QString> r = ask("p", "вхід");
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(r.error(), c.failure);
    const QList<test::StandInCall> calls = tool->calls();
    ASSERT_EQ(calls.size(), 1);
    // Polled rather than checked once, because the process may take a moment to disappear after
    // the result has arrived.
    EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(calls[0].pid); }, 10000));
    // Confirms that the helper really was started in the cases that ask for one; otherwise the
    // check below would be skipped without notice.
    EXPECT_EQ(calls[0].childPid != 0, c.helper);
    if (calls[0].childPid) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(calls[0].childPid); }, 10000));
      if (!processGone(calls[0].childPid)) ::kill(pid_t(calls[0].childPid), SIGKILL);  // never left behind
    }
    EXPECT_EQ(leftIn(aiWorkFolder()), QStringList());
  }
}

// Quitting ends a running tool and every helper of its group, even one that
// ignores SIGTERM, and the job gets a failure rather than hanging.
TEST_F(AiTool, QuittingEndsARunningToolWithItsWholeGroup) {
  QJsonObject step = StandIn::step("ніколи");
  step.insert("sleepMs", 120000);
  step.insert("ignoreTerm", true);
  step.insert("child", true);
  tool->setSteps(QJsonArray{step});
  auto run = askClaude("p", "вхід");
  // Quitting has to wait until the call is recorded, since the process ids checked at the end come
  // from that record.
  ASSERT_TRUE(QTest::qWaitFor([&] { return tool->calls().size() == 1; }, 20000));
  const test::StandInCall call = tool->calls().first();

  QElapsedTimer clock;
  clock.start();
  endChildren(std::chrono::milliseconds(500));
  EXPECT_TRUE(childrenEnding());
  // The task was started before endChildren() and is awaited after it, so the stop must also
  // complete the pending run with a failure.
  const Result<QString> r = wait(std::move(run));
  EXPECT_FALSE(r.ok());
  // Well below the 120 seconds of sleep, so the tool cannot have finished by itself.
  EXPECT_LT(clock.elapsed(), 20000);
  EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(call.pid); }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return processGone(call.childPid); }, 10000));
  EXPECT_EQ(leftIn(aiWorkFolder()), QStringList());
}

TEST_F(AiTool, EndlessOutputIsCutOffAtTheCap) {
  // exec replaces the shell, so the process that was started is itself the endless writer. It does
  // not end until something stops it or closes its output.
  test::put(globals().claude, "#!/bin/sh\nexec yes 'Nork AI пише без кінця'\n");
  QFile::setPermissions(globals().claude, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QElapsedTimer clock;
  clock.start();
  const Result<QString> r = ask("p", "вхід");
  EXPECT_EQ(r.error(), "Відповідь Nork AI завелика");
  EXPECT_LT(clock.elapsed(), 120000);
  EXPECT_EQ(leftIn(aiWorkFolder()), QStringList());
}

// A tool that floods its standard error: nothing of it lands on disk, the
// program keeps only its first part for the failure text, and the tool is
// stopped long before its time limit.
TEST_F(AiTool, AFloodOnStandardErrorIsCappedAndStopsTheTool) {
  // One meaningful line comes first and the flood follows, both on stderr, so the test can tell
  // whether the beginning or the end of the output is kept.
  test::put(globals().claude,
            "#!/bin/sh\nprintf 'Помилка Claude: ключ не дійсний\\n' >&2\nexec yes 'шум без кінця' >&2\n");
  QFile::setPermissions(globals().claude, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  QElapsedTimer clock;
  clock.start();
  const Result<QString> r = ask("p", "вхід");
  EXPECT_LT(clock.elapsed(), 120000);
  EXPECT_TRUE(r.error().startsWith("Помилка Nork AI: ключ не дійсний\nшум без кінця"))
      << r.error().toStdString();
  // At most 1000 characters of text and one for the ellipsis that marks the cut.
  EXPECT_LE(r.error().size(), 1001);
  EXPECT_EQ(leftIn(aiWorkFolder()), QStringList());
}

TEST_F(AiTool, RunsSideBySideWithoutSharingFiles) {
  // A single scripted step serves both calls, so both tools wait at the same gate.
  tool->setSteps(QJsonArray{StandIn::gated("answer", StandIn::step("так"))});
  auto a = askClaude("p", "перша");
  auto b = askClaude("p", "друга");
  // Both calls are recorded while the gate is still closed, so neither run waits for the other to
  // finish.
  ASSERT_TRUE(tool->waitForCalls(2, 30000));  // both run at once
  tool->openGate("answer");
  EXPECT_EQ(wait(std::move(a)).value(), "так");
  EXPECT_EQ(wait(std::move(b)).value(), "так");
  QList<QByteArray> inputs;
  for (const auto& call : tool->calls()) inputs << call.stdinData;
  // Either tool may record itself first, so the inputs are sorted by their bytes before comparing,
  // which puts "друга" ahead of "перша".
  std::sort(inputs.begin(), inputs.end());
  EXPECT_EQ(inputs, (QList<QByteArray>{"друга", "перша"}));
}

TEST(AiFailureText, IsCutToAReadableLength) {
  // Of the 5000 characters 1000 stay and the ellipsis is added, giving 1001.
  EXPECT_EQ(aiFailureText(QString(5000, 'x'), {}).size(), 1001);
  EXPECT_TRUE(aiFailureText(QString(5000, 'x'), {}).endsWith(QStringLiteral("…")));
}

// The span is not matched bracket by bracket. In "[{"i": 0}] (див. [1])" it runs from the first
// "[" to the last "]", takes in the remark, and is no longer valid JSON, so the whole reply is
// refused. Prose before and after a single array does no harm.
TEST(ParseItems, TakesTheSpanFromTheFirstOpeningToTheLastClosingBracket) {
  struct Case {
    const char* name;
    QString reply;
    // Without a value the whole reply must be refused, which is different from a list with no
    // sections.
    std::optional<int> count;  // sections decoded
  };
  const QList<Case> cases{
      {"prose and a fenced array",
       "Ось розділи:\n```json\n[{\"i\": 0}, {\"i\": 1, \"tasks\": [2]}]\n```\nГотово.", 2},
      {"no bracket at all", "Не можу відповісти.", std::nullopt},
      {"empty", "", std::nullopt},
      {"closing before opening", "} а потім {", std::nullopt},
      {"two arrays with prose between", "[{\"i\": 0}] і ще [{\"i\": 1}]", std::nullopt},
      {"a remark with a closing bracket after", "[{\"i\": 0}] (див. [1])", std::nullopt},
      {"brackets of different kinds", "[{\"i\": 0}}", std::nullopt},
      {"an object where a list is wanted", "{\"i\": 0}", std::nullopt},
      {"a number in quotes", "[{\"i\": \"0\"}]", std::nullopt},
      {"null counts as absent", "[{\"i\": 0, \"name\": null}]", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseItems(c.reply, decodeSectionRaws);
    // Once this holds, a parsed reply has an expected count, so the dereference below is valid.
    ASSERT_EQ(parsed.has_value(), c.count.has_value());
    if (parsed) {
      EXPECT_EQ(parsed->size(), *c.count);
    }
  }
}

TEST(Notify, PostsWithTheTranscriptPathAndOnlyAskedForButtons) {
  test::PrivateBus bus;
  ASSERT_TRUE(bus.isRunning());
  test::NotificationServer server(bus.connect("server"));
  ASSERT_TRUE(server.start());
  DBusNotifications n(bus.connect("client"));
  // Gives the category one button. The first notice passes false and must not carry it; the second
  // passes true and must.
  n.setCategories({{"new", {{"короткий опис", "Короткий опис"}}}});
  QSignalSpy answered(&n, &Notifications::answered);
  setNotifier(&n);

  notify("Готово: довгий опис", "2025-03-07 10-00 — <Нарада>", "/t/2025-03-07 10-00 — <Нарада>.txt", false);
  notify("Новий запис розшифровано", "b", "/t/b.txt", true);
  ASSERT_TRUE(server.waitForCalls(2));
  const auto calls = server.calls();
  EXPECT_EQ(calls[0].summary, "Готово: довгий опис");
  EXPECT_EQ(calls[0].body, "2025-03-07 10-00 — <Нарада>");
  // Actions are a flat list of key and label pairs. The "default" key stands for a click on the
  // notice itself, so it needs no visible label.
  EXPECT_EQ(calls[0].actions, QStringList({"default", ""}));
  EXPECT_EQ(calls[1].actions, QStringList({"default", "", "короткий опис", "Короткий опис"}));

  // The server seeing a call does not mean the client has handled the reply with the notice's id.
  // An answer sent too early could name an id the client does not know.
  ASSERT_TRUE(QTest::qWaitFor([&] { return n.shown() == 2; }, 10000));
  server.invoke(calls[0].id, "default");
  ASSERT_TRUE(answered.wait(5000));
  // The transcript path returns with the answer exactly as it was given, angle brackets included.
  EXPECT_EQ(answered[0][1].toMap(), QVariantMap({{"txt", "/t/2025-03-07 10-00 — <Нарада>.txt"}}));

  // With no notifier nothing is posted: the next notice after it is the third.
  setNotifier(nullptr);
  notify("x", "y", "/t/c.txt", false);
  setNotifier(&n);
  notify("Після", "z", "/t/z.txt", false);
  // The notifier is a local object registered by pointer, so it is taken out before the test ends
  // and destroys it.
  setNotifier(nullptr);
  ASSERT_TRUE(server.waitForCalls(3));
  ASSERT_EQ(server.calls().size(), 3);
  EXPECT_EQ(server.calls().last().summary, "Після");
}

}  // namespace
}  // namespace nork
