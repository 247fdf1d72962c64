#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QFile>
#include <QTest>

#include "ai/sections_job.h"
#include "bounded_wait.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "library/marks.h"
#include "library/meeting_files.h"
#include "library/sections.h"
#include "library/transcript_turns.h"
#include "model/model.h"
#include "model/model_shaping.h"
#include "result_checks.h"
#include "standin.h"
#include "tasks/items_store.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::put;
using test::StandIn;

class GenerateAll : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    tool = std::make_unique<StandIn>(StandIn::install(globals().claude));
    m = std::make_unique<Model>();
    t = put(globals().folder + "/2025-03-07 10-00 — Нарада.txt", "[00:00:05] Говоримо про бюджет.\n");
  }
  // Waiting for the generateAll task alone is not enough, because shaping is not part of what it
  // awaits.
  bool idle() const { return m->busy().isEmpty() && m->shaping().isEmpty() && m->sectioning().isEmpty(); }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
  QString t;
};

// What a run was for, told by its prompt.
QString jobOf(const test::StandInCall& call) {
  const QString prompt = call.argv.value(1);
  if (prompt.startsWith("Це частина стенограми наради")) return "shape";
  // The long description's prompt grows by the sections rule when there are sections.
  for (const Kind kind : Kind::allCases())
    if (prompt == kind.prompt() || prompt.startsWith(kind.prompt() + " Нарада ділилась на розділи"))
      return kind.id();
  if (prompt.startsWith(globals().rules + " Людина під час наради ділила її на розділи")) return "sections";
  if (prompt.contains("Нижче проблеми зустрічі й наявні задачі")) return "tasks";
  // An unknown prompt gives its first 40 characters, so a failed comparison shows which prompt it
  // was.
  return prompt.left(40);
}

TEST_F(GenerateAll, ShapingAndTheDescriptionsRunTogetherThenTasksAndTheSectionsLast) {
  put(marksFile(t), R"([{"id":"S1","kind":"section","t":0,"text":"Вступ"}])");
  // One answer that every job can take: a problem, and a sections array.
  const QJsonObject reply = StandIn::step("- **Бюджет**: мало\n[{\"i\":0,\"name\":\"Вступ\"}]\n");
  // The single step answers all six calls, and each answer is held until the gate opens.
  tool->setSteps({StandIn::gated("answer", reply)});

  // The task is kept, not waited for: the gate is still closed, so waiting here could not finish.
  auto all = generateAll(*m, t);
  // Four runs start before any ends: shaping and the three descriptions.
  ASSERT_TRUE(tool->waitForCalls(4, 30000));
  // With the gate closed no description can be on disk yet, so none of the four runs waited for
  // another's result.
  EXPECT_FALSE(QFile::exists(descFile(t, Kind::Short)));
  EXPECT_FALSE(QFile::exists(descFile(t, Kind::Problems)));
  tool->openGate("answer");
  test::waitDone(std::move(all));
  ASSERT_TRUE(QTest::qWaitFor([&] { return idle(); }, 60000));  // shaping runs on its own

  const auto calls = tool->calls();
  ASSERT_EQ(calls.size(), 6);
  // The first four start together and their order is not fixed, so both lists are sorted before
  // comparing.
  QStringList first;
  for (int i = 0; i < 4; ++i) first << jobOf(calls[i]);
  first.sort();
  QStringList expected{"shape"};
  for (const Kind kind : Kind::allCases()) expected << kind.id();
  expected.sort();
  EXPECT_EQ(first, expected);
  // A problem without a task and no marks: the task plan, then the sections.
  EXPECT_EQ(jobOf(calls[4]), "tasks");
  EXPECT_EQ(jobOf(calls[5]), "sections");
  // The sections read the problems the description run had written.
  EXPECT_TRUE(QString::fromUtf8(calls[5].stdinData).contains("Проблеми зустрічі:\n0: Бюджет"));
  EXPECT_TRUE(QFile::exists(shapedFile(t)));
  EXPECT_TRUE(QFile::exists(sectionsFile(t)));
  EXPECT_TRUE(missing(t).isEmpty());

  // Everything is there once the problem has its task: a second run starts no
  // tool at all.
  MeetItem solved("task", true, "Зробити", "", "", "", "manual");
  // The name must equal the bold text of the problem in the reply, "Бюджет", to count as its task.
  // The second item has the source "chat" because items that are all "manual" do not count as
  // generated.
  solved.problem = QStringLiteral("Бюджет");
  ASSERT_OK(saveItems(t, {solved, MeetItem("task", true, "Інше", "", "", "", "chat")}));
  tool->clearCalls();
  test::waitDone(generateAll(*m, t));
  EXPECT_TRUE(idle());
  EXPECT_TRUE(tool->calls().isEmpty());
}

TEST_F(GenerateAll, OnlyTheMissingDescriptionsRun) {
  // The long description and the shaped text already exist, so neither job may run. There is no
  // section mark, so no sections run is expected either.
  put(descFile(t, Kind::Long), "довгий");
  put(shapedFile(t), "[00:05] Олена: Говоримо про бюджет.\n");
  tool->setSteps({StandIn::step("опис")});
  test::waitDone(generateAll(*m, t));
  const auto calls = tool->calls();
  QStringList jobs;
  for (const auto& call : calls) jobs << jobOf(call);
  jobs.sort();
  // No marks and nothing generated yet: the task plan follows the descriptions.
  QStringList expected{Kind(Kind::Short).id(), Kind(Kind::Problems).id(), "tasks"};
  expected.sort();
  EXPECT_EQ(jobs, expected);
  // A rewritten file would hold the reply, "опис".
  EXPECT_EQ(test::bytesOf(descFile(t, Kind::Long)), QByteArray("довгий"));
}

TEST_F(GenerateAll, NothingLeftWhenDescriptionsGeneratedItemsSpeakersAndTasksAreThere) {
  const auto item = [](const QString& source, const std::optional<QString>& problem = std::nullopt) {
    MeetItem i("task", true, "Зробити", "", "", "", source);
    i.problem = problem;
    return i;
  };
  // An empty `problems` means the problems file gets plain filler without a bullet, so there is no
  // problem that lacks a task.
  struct Case {
    const char* name;
    QList<Kind> descriptions;
    QByteArray problems;
    QList<MeetItem> items;
    bool shaped;
    QList<Kind> missing;
    bool generated;
    bool nothingLeft;
  };
  const QList<Kind> all = Kind::allCases();
  const QList<Case> cases{
      {"a fresh meeting", {}, "", {}, false, all, false, false},
      {"the long description missing",
       {Kind::Short, Kind::Problems},
       "",
       {item("auto")},
       true,
       {Kind::Long},
       true,
       false},
      {"every item entered by hand", all, "", {item("manual"), item("manual")}, true, {}, false, false},
      {"speakers neither named nor shaped", all, "", {item("mark")}, false, {}, true, false},
      {"a problem without a task", all, "- **Бюджет**: мало\n", {item("auto")}, true, {}, true, false},
      {"the problem has its task",
       all,
       "- **Бюджет**: мало\n",
       {item("manual", "Бюджет"), item("chat")},
       true,
       {},
       true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one meeting, so the files of the case before are removed first. The items
    // need no removal, as saveItems replaces the whole list.
    for (const Kind kind : all) QFile::remove(descFile(t, kind));
    QFile::remove(shapedFile(t));
    for (const Kind kind : c.descriptions)
      put(descFile(t, kind), kind == Kind::Problems && !c.problems.isEmpty() ? c.problems : "текст");
    ASSERT_OK(saveItems(t, c.items));
    if (c.shaped) put(shapedFile(t), "[00:05] Олена: так\n");
    // The kinds are compared as lists, so they must also come in the order of allCases.
    EXPECT_EQ(missing(t), c.missing);
    EXPECT_EQ(hasGenerated(t), c.generated);
    EXPECT_EQ(nothingLeft(*m, t), c.nothingLeft);
  }
}

}  // namespace
}  // namespace nork
