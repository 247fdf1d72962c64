// The voice assistant through the real interpreter: a stand-in script under the
// home answers each question, a stand-in speech program records how it was
// asked to speak. What the user sees for each kind of answer, a question that
// replaces another, a stop that reaches only the processes started here, and
// the real speech program taking the argument list.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "child_guard.h"
#include "flow/bar_model.h"
#include "flow/flow_paths.h"
#include "flow/voice_bridge.h"
#include "manual_after.h"
#include "scoped_env.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::StandIn;

const QString thinking = QStringLiteral("Бревус думає…");
const QString question = QStringLiteral("Яка погода — у Києві завтра?");

struct Toast {
  QString text;
  double seconds = 0;
  bool operator==(const Toast&) const = default;
};

void PrintTo(const Toast& t, std::ostream* os) {
  *os << '"' << t.text.toStdString() << "\" for " << t.seconds << " s";
}

// The bridge with its script and speech program stood in for under a temp home.
class BridgeRig {
 public:
  explicit BridgeRig(bool withScript = true) {
    home.installGlobals();
    assistant = std::make_unique<StandIn>(StandIn::install(home.file("bin/бревус — підміна")));
    speech = std::make_unique<StandIn>(StandIn::install(home.file("bin/мовлення — підміна")));
    speechEnv = std::make_unique<test::ScopedEnv>("NORK_TEST_SPEECH_PROGRAM", speech->path().toUtf8());
    // The real interpreter runs the script, which hands over to the stand-in.
    if (withScript)
      home.write("zur-hub/nork-win/norkv/brevus_cli.py",
                 "import os, sys\n"
                 "standin = " +
                     pyString(assistant->path()) +
                     "\n"
                     "os.execv(standin, [standin] + sys.argv)\n");
    bridge = std::make_unique<VoiceBridge>(bar, [this](const QString& text, double seconds) {
      toasts << Toast{text, seconds};
    });
  }

  static QByteArray pyString(const QString& s) {
    return "bytes.fromhex('" + s.toUtf8().toHex() + "').decode('utf-8')";
  }

  bool waitIdle() {
    return QTest::qWaitFor([this] { return !bridge->bvProc; }, 10000);
  }

  test::TempHome home;
  test::ManualAfter clock;
  BarModel bar{clock.after()};
  std::unique_ptr<StandIn> assistant;
  std::unique_ptr<StandIn> speech;
  std::unique_ptr<test::ScopedEnv> speechEnv;
  QList<Toast> toasts;
  std::unique_ptr<VoiceBridge> bridge;
};

TEST(VoiceBridge, EachKindOfAnswerShowsWhatItShould) {
  const QString reply28 = QStringLiteral("-w /tmp/x.wav Сонячно, +12°.");
  const QString reply140 = QString(QStringLiteral("Завтра хмарно — ")).repeated(9).left(140);
  ASSERT_EQ(reply28.size(), 28);
  struct Row {
    const char* name;
    QByteArray out;
    int exit;
    std::optional<Toast> shown;  // after "thinking"
    QString spoken;              // empty: nothing spoken
  };
  const auto json = [](const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + "\n";
  };
  const QList<Row> rows = {
      {"short reply, shown at least 4 s, spoken from stdin", json({{"reply", reply28}}), 0, Toast{reply28, 4},
       reply28},
      {"long reply, one second per 14 characters", json({{"reply", reply140}}), 0, Toast{reply140, 10},
       reply140},
      {"empty reply with an error",
       json({{"reply", ""}, {"error", "Немає звʼязку з базою"}}),
       0,
       Toast{"Немає звʼязку з базою", 4},
       {}},
      {"a reply wins over an error", json({{"reply", "Готово"}, {"error", "Попередження"}}), 0,
       Toast{"Готово", 4}, "Готово"},
      {"an error counts even after a failing exit",
       json({{"error", "Ключ не знайдено"}}),
       2,
       Toast{"Ключ не знайдено", 4},
       {}},
      {"not JSON, exit 0", "Traceback: щось пішло не так\n", 0, Toast{"Бревус не відповів", 4}, {}},
      {"a JSON array, exit 0", "[\"reply\"]", 0, Toast{"Бревус не відповів", 4}, {}},
      {"an object with neither, exit 0", json({{"reply", 5}}), 0, Toast{"Бревус не відповів", 4}, {}},
      {"nothing, non-zero exit", "", 1, std::nullopt, {}},
      {"not JSON, non-zero exit", "Killed", 137, std::nullopt, {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    BridgeRig rig;
    rig.assistant->setSteps({StandIn::step(QString::fromUtf8(row.out), row.exit)});
    rig.bridge->ask(question);
    EXPECT_EQ(rig.bar.mode(), "busy");
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.bar.mode(), "main");

    QList<Toast> expected{{thinking, 120}};
    if (row.shown) expected << *row.shown;
    EXPECT_EQ(rig.toasts, expected);

    const QList<test::StandInCall> asked = rig.assistant->calls();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].argv, QStringList({brevusCLI(), "ask"}));
    EXPECT_EQ(asked[0].cwd, QDir::homePath());
    EXPECT_EQ(QString::fromUtf8(asked[0].stdinData), question);

    if (row.spoken.isEmpty()) {
      EXPECT_FALSE(rig.bridge->bvSay);
      EXPECT_TRUE(rig.speech->calls().isEmpty());
      continue;
    }
    ASSERT_TRUE(rig.speech->waitForCalls(1));
    const test::StandInCall said = rig.speech->calls().first();
    // The text never rides on the command line, so a reply like "-w file" stays text.
    EXPECT_EQ(said.argv, QStringList({"-v", "uk+f3", "-s", "200", "-b", "1", "--stdin"}));
    EXPECT_EQ(QString::fromUtf8(said.stdinData), row.spoken);
  }
}

TEST(VoiceBridge, SecondQuestionReplacesTheFirst) {
  BridgeRig rig;
  rig.assistant->setSteps({StandIn::gated("first", StandIn::step(R"({"reply": "Перша відповідь"})")),
                           StandIn::step(R"({"reply": "Друга відповідь"})")});
  rig.bridge->ask(QStringLiteral("Перше питання"));
  ASSERT_TRUE(rig.assistant->waitForCalls(1));
  const qint64 first = rig.assistant->calls().first().pid;
  rig.bridge->ask(QStringLiteral("Друге питання"));
  ASSERT_TRUE(rig.waitIdle());
  EXPECT_TRUE(QTest::qWaitFor([&] { return test::processGone(first); }, 5000));
  rig.assistant->openGate("first");

  const QList<test::StandInCall> asked = rig.assistant->calls();
  ASSERT_EQ(asked.size(), 2);
  EXPECT_EQ(QString::fromUtf8(asked[1].stdinData), "Друге питання");
  EXPECT_EQ(rig.toasts, (QList<Toast>{{thinking, 120}, {thinking, 120}, {"Друга відповідь", 4}}));
  ASSERT_TRUE(rig.speech->waitForCalls(1));
  EXPECT_EQ(QString::fromUtf8(rig.speech->calls().first().stdinData), "Друга відповідь");
}

TEST(VoiceBridge, StoppedRunsAnswerIsDroppedAndNeighboursLive) {
  BridgeRig rig;
  // A copy of the very same script the user runs by hand: stopping ours must not reach it.
  rig.assistant->setSteps({StandIn::gated("theirs", StandIn::step(R"({"reply": "Чужа"})"))});
  QProcess theirs;
  test::dieWithTest(theirs);
  theirs.start("/usr/bin/python3", {brevusCLI(), "ask"});
  theirs.closeWriteChannel();
  ASSERT_TRUE(rig.assistant->waitForCalls(1));
  const qint64 theirPid = rig.assistant->calls().first().pid;

  // Ours ignores the polite stop and answers late all the same.
  QJsonObject late = StandIn::gated("ours", StandIn::step(R"({"reply": "Запізніла відповідь"})"));
  late["ignoreTerm"] = true;
  rig.assistant->setSteps({StandIn::step("{}"), late});
  rig.bridge->ask(question);
  ASSERT_TRUE(rig.assistant->waitForCalls(2));
  const qint64 ours = rig.assistant->calls().at(1).pid;
  EXPECT_TRUE(rig.bridge->active());

  EXPECT_TRUE(rig.bridge->stop());
  EXPECT_FALSE(rig.bridge->active());
  rig.bar.mode.set(QStringLiteral("main"));
  rig.assistant->openGate("ours");
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::processGone(ours); }, 5000));
  QTest::qWait(50);  // the finished run's result is handed back through the event loop
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(rig.toasts, (QList<Toast>{{thinking, 120}}));
  EXPECT_TRUE(rig.speech->calls().isEmpty());

  EXPECT_FALSE(test::processGone(theirPid));
  EXPECT_FALSE(rig.bridge->stop());  // nothing of ours runs any more
  rig.assistant->openGate("theirs");
  ASSERT_TRUE(theirs.waitForFinished(5000));
  EXPECT_EQ(theirs.exitCode(), 0);
}

TEST(VoiceBridge, StopCutsTheSpeechAndAFinishedSpeechIsNotActive) {
  BridgeRig rig;
  rig.assistant->setSteps({StandIn::step(R"({"reply": "Довга відповідь"})")});
  rig.speech->setSteps({StandIn::gated("talk", StandIn::step("")), StandIn::step("")});
  rig.bridge->ask(question);
  ASSERT_TRUE(rig.waitIdle());
  ASSERT_TRUE(rig.speech->waitForCalls(1));
  EXPECT_TRUE(rig.bridge->active());
  const qint64 talking = rig.speech->calls().first().pid;
  EXPECT_TRUE(rig.bridge->stop());
  EXPECT_TRUE(QTest::qWaitFor([&] { return test::processGone(talking); }, 5000));
  EXPECT_FALSE(rig.bridge->active());

  // A speech that ended by itself stays stored, yet nothing is active or stopped.
  rig.bridge->ask(question);
  ASSERT_TRUE(rig.waitIdle());
  ASSERT_TRUE(rig.speech->waitForCalls(2));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.bridge->active(); }, 5000));
  EXPECT_TRUE(rig.bridge->bvSay);
  EXPECT_FALSE(rig.bridge->stop());
  EXPECT_FALSE(rig.bridge->bvSay);
}

TEST(VoiceBridge, NoScriptOrNoInterpreter) {
  {
    BridgeRig rig(false);
    rig.bar.mode.set(QStringLiteral("listen"));
    rig.bridge->ask(question);
    EXPECT_EQ(rig.toasts, (QList<Toast>{{"Бревуса на цьому компʼютері немає", 3}}));
    EXPECT_EQ(rig.bar.mode(), "listen");
    EXPECT_FALSE(rig.bridge->active());
  }
  {
    BridgeRig rig;
    rig.bridge->python = rig.home.file("немає/python3");
    rig.bridge->ask(question);
    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.toasts, (QList<Toast>{{thinking, 120}, {"Бревус не запустився", 3}}));
    EXPECT_EQ(rig.bar.mode(), "main");
    EXPECT_TRUE(rig.assistant->calls().isEmpty());
  }
}

// An assistant that never stops printing is stopped at a small cap: the user
// hears it did not answer, and nothing of it is kept.
TEST(VoiceBridge, AnEndlessAnswerIsStoppedAtTheCap) {
  BridgeRig rig(false);
  rig.home.write("zur-hub/nork-win/norkv/brevus_cli.py",
                 "import sys\n"
                 "line = ('Бревус — без кінця ' * 1000).encode()\n"
                 "while True:\n"
                 "    sys.stdout.buffer.write(line)\n");
  rig.bridge->ask(question);
  ASSERT_TRUE(rig.waitIdle());
  EXPECT_EQ(rig.toasts, (QList<Toast>{{thinking, 120}, {"Бревус не відповів", 4}}));
  EXPECT_EQ(rig.bar.mode(), "main");
  EXPECT_TRUE(rig.speech->calls().isEmpty());
}

TEST(VoiceBridge, RealSpeechProgramTakesTheArguments) {
  const QString espeak = QStringLiteral("/usr/bin/espeak-ng");
  if (!QFile::exists(espeak)) GTEST_FAIL() << "espeak-ng is not installed (scripts/deps.sh installs it)";
  test::TempHome home;
  const QString wav = home.file("відповідь — голос.wav");
  QProcess proc;
  test::dieWithTest(proc);
  // The same arguments, with the sound into a file instead of the speakers.
  proc.start(espeak, brevusSpeechArgs() << "-w" << wav);
  const QString planted = home.file("злам.wav");
  proc.write(("-w " + planted + " Привіт, це Бревус.").toUtf8());
  proc.closeWriteChannel();
  ASSERT_TRUE(proc.waitForFinished(30000));
  EXPECT_EQ(proc.exitCode(), 0) << proc.readAllStandardError().toStdString();
  QFile out(wav);
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_TRUE(out.read(4) == "RIFF");
  EXPECT_GT(out.size(), 10000);
  EXPECT_FALSE(QFile::exists(planted));
}

}  // namespace
}  // namespace nork
