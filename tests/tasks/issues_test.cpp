/*
 * Checks how a meeting's open issues are found, counted and cached. A test puts the meeting's
 * files into a temporary home or saves data through the model, then asks the model for the count.
 * That count adds up unclear tasks, problems without a task, unnamed speakers and duties without a
 * person. It is cached against a clock the fixture owns, so tests move time by hand. A write
 * through the model or a change of tick has to drop the cached number before its time runs out.
 */
#include <gtest/gtest.h>

#include "core/globals.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "file_fixture.h"
#include "library/meeting_files.h"
#include "library/transcript_turns.h"
#include "model/model.h"
#include "result_checks.h"
#include "tasks/duties.h"
#include "tasks/split_issues.h"
#include "temp_home.h"

namespace {

using nork::MeetItem;
using nork::test::put;

class Issues : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn");
    t = nork::transcriptFor("2025-03-07 12-05 — Нарада");
    m = std::make_unique<nork::Model>();
    m->today = [] { return QDate(2026, 3, 10); };
    // The lambda reads the fixture's now at the moment of the call, so later() moves the model's
    // time without any real waiting.
    m->issueClock = [this] { return now; };
    m->issueTime = now;
  }
  MeetItem task(const QString& who, const QString& due) {
    return MeetItem("task", true, "Задача", "", who, due);
  }
  void later(int ms) { now = now.addMSecs(ms); }

  // Members are destroyed in reverse order, so the model goes before the home whose files it works
  // on.
  nork::test::TempHome home;
  std::unique_ptr<nork::Model> m;
  QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(9, 0));
  QString t;  // set once the home is installed
};

TEST_F(Issues, AMeetingWithoutFilesHasNone) {
  EXPECT_EQ(m->issues(t), 0);
  EXPECT_FALSE(m->unsplit(t));
}

TEST_F(Issues, BadTasksAreOpenFormedTasksWithAVagueWhoOrAnUnreadableDue) {
  MeetItem done = task("", "");
  done.status = QString("done");
  // With no status set, the old done flag alone closes this task, although its person is vague.
  MeetItem oldDone = task("Олена (?)", "");
  oldDone.done = true;
  MeetItem unformed = task("", "");
  unformed.formed = false;
  MeetItem question("question", true, "Питання", "");
  const MeetItem vagueWho = task("Олена (?)", "15.03.2026");
  const MeetItem blankWho = task(" \t", "15.03.2026");
  const MeetItem noDue = task("Олена", "колись");
  const MeetItem clear = task("Олена", "15.03.2026");
  MeetItem inProgress = task("Петро", "");
  inProgress.status = QString("progress");
  ASSERT_OK(
      m->saveItems(t, {done, oldDone, unformed, question, vagueWho, blankWho, noDue, clear, inProgress}));
  QStringList ids;
  for (const MeetItem& item : m->badTasks(t)) ids.append(item.id);
  // The ids come in the order saved. The task in progress still counts as open and is listed for
  // its empty due.
  EXPECT_EQ(ids, (QStringList{vagueWho.id, blankWho.id, noDue.id, inProgress.id}));
}

TEST_F(Issues, UnnamedSpeakersComeOnceInOrderCaseSensitive) {
  // The transcript names its speakers, so it is the file read.
  put(t,
      "[00:01] Спікер 1: так\n[00:02] Спікер 1: ні\n[00:03] Speaker 2: yes\n[00:04] Олена: добре\n"
      "[00:05] невідомий: хм\n[00:06] спікер 3: ага\n");
  // Спікер 1 speaks twice but is listed once, at its first place. Small-letter "спікер 3" does not
  // match, while small-letter "невідомий" does.
  EXPECT_EQ(nork::unnamedSpeakers(t), (QStringList{"Спікер 1", "Speaker 2", "невідомий"}));

  // Without speakers in the transcript, the shaped one is read.
  const QString plain = nork::transcriptFor("plain");
  put(plain, "просто текст\nбез мовців\n");
  put(nork::shapedFile(plain), "[00:01] Speaker 1: a\n[00:02] Ніна: b\n");
  EXPECT_EQ(nork::unnamedSpeakers(plain), QStringList{"Speaker 1"});
}

TEST_F(Issues, CountSumsTheFourKinds) {
  // The first task has no person and counts as 1; the second is clear and adds nothing.
  ASSERT_OK(m->saveItems(t, {task("", "15.03.2026"), task("Олена", "15.03.2026")}));
  put(nork::descFile(t, nork::Kind::Problems), "- **Затримка** a\n- **Бюджет** b\n- **Відкинута** c\n");
  // A dismissed problem leaves the count, so the three written above give 2.
  m->setDismissed(t, "Відкинута", true);
  put(t, "[00:01] Спікер 1: так\n[00:02] Олена: ні\n");
  put(nork::descFile(t, nork::Kind::Short), "## Хто що робить\n- Звіт\n- **Олена:** Кошторис\n");
  // 1 bad task + 2 problems without a task + 1 unnamed speaker + 1 vague duty
  EXPECT_EQ(m->issues(t), 5);
  EXPECT_TRUE(m->unsplit(t));
}

TEST_F(Issues, CountIsKeptForTwoSecondsAndRecountedAtOnceAfterAWriter) {
  const QString problems = nork::descFile(t, nork::Kind::Problems);
  put(problems, "- **Затримка** a\n");
  EXPECT_EQ(m->issues(t), 1);

  // Written behind the model's back: the cached count stands within the window.
  put(problems, "- **Затримка** a\n- **Бюджет** b\n");
  later(1000);
  EXPECT_EQ(m->issues(t), 1);
  later(1000);
  EXPECT_EQ(m->issues(t), 1);  // exactly two seconds is still inside
  later(1);
  EXPECT_EQ(m->issues(t), 2);

  // Each writer makes the very next call recount.
  const auto writers = std::vector<std::pair<const char*, std::function<void()>>>{
      {"setDismissed", [&] { m->setDismissed(t, "Бюджет", true); }},
      {"saveProblem", [&] { m->saveProblem(t, "", QString("- **Склад** c")); }},
      {"saveItems", [&] { ASSERT_OK(m->saveItems(t, {MeetItem("task", true, "x", "", "Олена", "")})); }},
      {"setDuty",
       [&] {
         // Writing the file directly does not drop the cached count; the setDuty call after it
         // does.
         put(nork::descFile(t, nork::Kind::Short), "## Хто що робить\n- Звіт\n");
         ASSERT_OK(m->setDuty(t, 1, "- Звіт", std::nullopt, std::nullopt));
       }},
  };
  // The steps build on one another, so their order matters: the dismissal takes 2 down to 1, Склад
  // makes 2, the task with an empty due makes 3, and the duty without a name makes 4.
  const int expected[] = {1, 2, 3, 4};
  for (size_t i = 0; i < writers.size(); ++i) {
    SCOPED_TRACE(writers[i].first);
    writers[i].second();
    // 100 ms is well inside the window, so a writer that left the cache alone would show the
    // previous number, which differs from the expected one at each step.
    later(100);
    EXPECT_EQ(m->issues(t), expected[i]);
  }
}

// An AI job writes its file and moves the tick: the switch's count, asked
// right after, agrees with the banner at once instead of two seconds later.
TEST_F(Issues, ATickRecountsAtOnce) {
  const QString problems = nork::descFile(t, nork::Kind::Problems);
  put(problems, "- **Затримка** a\n");
  EXPECT_EQ(m->issues(t), 1);
  put(problems, "- **Затримка** a\n- **Бюджет** b\n");
  later(100);
  // No count can be -1, so a signal that never arrives cannot pass for a result.
  int seen = -1;
  QObject::connect(m.get(), &nork::Model::changed, [&](nork::ModelField f) {
    if (f == nork::ModelField::tick) seen = m->issueCounter(t);
  });
  // The slot runs inside set(), so seen is already filled on the next line.
  m->tick.set(m->tick() + 1);
  EXPECT_EQ(seen, 2);
}

TEST_F(Issues, AClockSetBackStartsANewWindow) {
  const QString problems = nork::descFile(t, nork::Kind::Problems);
  put(problems, "- **Затримка** a\n");
  EXPECT_EQ(m->issues(t), 1);
  put(problems, "- **Затримка** a\n- **Бюджет** b\n");
  // The time passed is now minus 3,600,000 ms. A check for "no more than 2000" alone would accept
  // that and keep the old 1 for over an hour.
  later(-3600 * 1000);
  EXPECT_EQ(m->issues(t), 2);
}

}  // namespace
