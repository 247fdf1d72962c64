#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTest>

#include "ai/task_join.h"
#include "bounded_wait.h"
#include "core/globals.h"
#include "file_fixture.h"
#include "library/attachments.h"
#include "model/model.h"
#include "model/model_join.h"
#include "result_checks.h"
#include "standin.h"
#include "tasks/items_store.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::put;
using test::StandIn;
using test::StandInCall;

const QString kStem = QStringLiteral("2025-03-07 10-00 — Нарада");
// A fixed time makes the history line of a join predictable: it starts with "08.03.2025 09:05".
const QDateTime kNow(QDate(2025, 3, 8), QTime(9, 5));

// The detail is derived from the title so that expected prompts and merge records can be written
// out by hand. The id is set to a readable one because the tests follow tasks by id.
MeetItem task(const QString& id, const QString& title, const QString& who = {}, const QString& due = {}) {
  MeetItem m(QStringLiteral("task"), true, title, title + " докладно", who, due, QStringLiteral("manual"));
  m.id = id;
  return m;
}

QStringList ids(const QList<MeetItem>& items) {
  QStringList out;
  for (const MeetItem& i : items) out << i.id;
  return out;
}

class TaskJoin : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals();
    tool = std::make_unique<StandIn>(StandIn::install(globals().claude, {StandIn::step("[]")}));
    m = std::make_unique<Model>();
    t = put(globals().folder + "/" + kStem + ".txt", "[00:00:05] Говоримо.\n");
  }

  // Clearing the calls along with the new step means that later counts cover only what happened
  // since this answer was set.
  void answer(const QJsonObject& step) {
    tool->setSteps({step});
    tool->clearCalls();
  }
  void answer(const QString& reply) { answer(StandIn::step(reply)); }
  void items(const QList<MeetItem>& list) { ASSERT_OK(nork::saveItems(t, list)); }
  // Goes back to the file each time, so the checks see what was really saved and not a copy held
  // by the model.
  QList<MeetItem> stored() const { return nork::itemsOf(t); }
  // The values differ from those of the tasks, so a test can tell what the joined task took from
  // the draft. The order of the ids is the caller's, which lets tests show that it has no
  // influence on the result.
  JoinDraft draft(const QStringList& which, const QString& who = {}) const {
    JoinDraft d;
    d.t = t;
    d.ids = which;
    d.title = "Разом";
    d.detail = "Спільна справа";
    d.who = who;
    d.due = "20.03.2025";
    return d;
  }

  test::TempHome home;
  std::unique_ptr<StandIn> tool;
  std::unique_ptr<Model> m;
  QString t;
};

// ---- Merge proposals ----

TEST_F(TaskJoin, MergeRepliesKeepOnlyGroupsOfTwoKnownTasks) {
  struct Case {
    const char* name;
    QString reply;
    QList<QStringList> groups;
  };
  // The numbers are positions among the tasks sent: 0 is a, 1 is b, 2 is c. In [0, 7] the 7 is out
  // of range, which leaves a single id, so the group goes. [1, 1] still has two entries and is
  // kept as it is.
  const QList<Case> cases{
      {"out-of-range numbers go, one-id groups go, repeats stay",
       "Групи: [[0, 7], [2], [1, 1]]",
       {{"b", "b"}}},
      {"order within and between groups is the reply's", "[[2,0],[1,0,-1]]", {{"c", "a"}, {"b", "a"}}},
      {"no group left is an empty proposal", "[]", {}},
  };
  items({task("a", "Перша"), task("b", "Друга"), task("c", "Третя")});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answer(c.reply);
    test::waitDone(proposeMerge(*m, t));
    EXPECT_EQ(m->mergeIdeas().value(t), c.groups);
    EXPECT_TRUE(m->ideasBusy().isEmpty());
    // An empty proposal is a valid answer and sets no error text.
    EXPECT_TRUE(m->importError().isEmpty());
  }
}

// Done tasks are left out whether the status or the older flag says so, and so are unformed ones
// and items of another kind. A blocked task is still open and keeps its place.
TEST_F(TaskJoin, MergeNumbersOnlyOpenFormedTasksAndFailsWithoutTouchingTheLastProposal) {
  MeetItem done = task("d", "Зроблена");
  done.status = "done";
  MeetItem oldDone = task("o", "Стара");
  oldDone.done = true;
  MeetItem unformed = task("u", "Порожня");
  unformed.formed = false;
  MeetItem point = task("p", "Важливе");
  point.kind = "important";
  MeetItem blocked = task("b", "Заблокована");
  blocked.status = "blocked";
  items({done, task("a", "Перша"), oldDone, unformed, point, blocked});

  answer("[[0,1]]");
  test::waitDone(proposeMerge(*m, t));
  ASSERT_EQ(tool->calls().size(), 1);
  const StandInCall call = tool->calls().first();
  // Numbers are given after the filtering, so the blocked task is 1 although it stands sixth in
  // the file. The reply [[0,1]] therefore has to come back as a and b, not as the file's first two
  // items.
  EXPECT_EQ(call.stdinData,
            QString("[0] Перша. Перша докладно\n[1] Заблокована. Заблокована докладно").toUtf8());
  const QString prompt = call.argv.value(1);
  EXPECT_TRUE(prompt.startsWith(globals().rules + " Нижче задачі наради з номерами. Норма 5 задач."));
  EXPECT_TRUE(
      prompt.endsWith("щоб лишилось не більше 5. Не зливай непов'язане. Поверни лише JSON-масив груп "
                      "без пояснень: [[номер, номер]]."));
  EXPECT_EQ(m->mergeIdeas().value(t), QList<QStringList>({{"a", "b"}}));

  // Three ways to fail: no array in the reply, a number given as a string, and a failing tool run.
  for (const QJsonObject& bad :
       {StandIn::step("Не знаю"), StandIn::step(R"([[0,"1"]])"), StandIn::step("", 1)}) {
    answer(bad);
    // Emptied each time, so that the message checked below comes from this round.
    m->importError.set({});
    test::waitDone(proposeMerge(*m, t));
    EXPECT_EQ(m->importError(), "Не вдалося запропонувати злиття");
    EXPECT_EQ(m->mergeIdeas().value(t), QList<QStringList>({{"a", "b"}}));
    EXPECT_TRUE(m->ideasBusy().isEmpty());
  }
}

TEST_F(TaskJoin, OneMergeProposalPerMeetingAtATime) {
  items({task("a", "Перша"), task("b", "Друга")});
  answer(StandIn::gated("answer", StandIn::step("[[0,1]]")));
  proposeMerge(*m, t);
  EXPECT_TRUE(m->ideasBusy().contains(t));
  // This call finishes while the gate is still shut, which shows that it neither waits for the
  // first proposal nor asks the tool.
  test::waitDone(proposeMerge(*m, t));
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m->ideasBusy().isEmpty(); }, 30000));
  EXPECT_EQ(tool->calls().size(), 1);
  EXPECT_EQ(m->mergeIdeas().value(t), QList<QStringList>({{"a", "b"}}));
}

// ---- Join drafts ----

TEST_F(TaskJoin, DraftTakesTheEarliestReadableDueAndOneSharedPerson) {
  struct Case {
    const char* name;
    QList<MeetItem> picked;
    QString toolWho;
    QString who, due;
  };
  // Dates are read out of free text only to compare them: "ну десь 3.02" is read as 3 February and
  // beats 15 March, but the draft carries the wording and not a rewritten date. The person falls
  // back to the tasks only when the tool names nobody.
  const QList<Case> cases{
      {"February beats March; an unreadable due is passed over and the text stays as written",
       {task("a", "А", "", "до 15 березня"), task("b", "Б", "", "ну десь 3.02"),
        task("c", "В", "", "колись")},
       "",
       "",
       "ну десь 3.02"},
      {"equal days: the first in the file wins",
       {task("a", "А", "", "05.04"), task("b", "Б", "", "5 квітня")},
       "",
       "",
       "05.04"},
      {"one person among the picked, the empty who not counting",
       {task("a", "А", "Петро"), task("b", "Б", ""), task("c", "В", "Петро")},
       "",
       "Петро",
       ""},
      {"two people leave who empty", {task("a", "А", "Петро"), task("b", "Б", "Олена")}, "", "", ""},
      {"the tool's who, trimmed of spaces and tabs, comes first",
       {task("a", "А", "Петро"), task("b", "Б", "Петро")},
       " \tІван ",
       "Іван",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    items(c.picked);
    const QStringList pickedIds = ids(c.picked);
    // The picks form a set and carry no order, so the ids of the draft have to take theirs from
    // the file.
    m->picked.set(TextSet(pickedIds.begin(), pickedIds.end()));
    answer(QString(R"({"title":"Зробити все разом","detail":"Усе","who":"%1"})").arg(c.toolWho));
    test::waitDone(proposeJoin(*m, t));
    ASSERT_TRUE(m->joinDraft());
    const JoinDraft d = *m->joinDraft();
    EXPECT_EQ(d.t, t);
    EXPECT_EQ(d.ids, ids(c.picked));
    EXPECT_EQ(d.title, "Зробити все разом");
    EXPECT_EQ(d.detail, "Усе");
    EXPECT_EQ(d.who, c.who);
    EXPECT_EQ(d.due, c.due);
    EXPECT_FALSE(m->merging());
  }
}

TEST_F(TaskJoin, DraftSendsThePickedInFileOrderAndRefusesWhatCannotBeJoined) {
  MeetItem a = task("a", "Кошторис", "Петро", "01.04.2025");
  MeetItem b = task("b", "Закупівля", "", "");
  MeetItem c = task("c", "Звіт", "Олена", "");
  items({a, b, c});

  // Fewer than two picked: no tool run, no message.
  m->picked.set({"c", "zzz"});
  // "zzz" is not in the file, so only one real task is picked. Ids that no longer exist do not
  // count towards the two that a join needs.
  test::waitDone(proposeJoin(*m, t));
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_TRUE(m->importError().isEmpty());

  m->picked.set({"c", "a"});
  answer(R"(```json {"title":"Разом"} ```)");
  test::waitDone(proposeJoin(*m, t));
  ASSERT_EQ(tool->calls().size(), 1);
  // The order is the file's, a before c, although c was picked first. An empty due is still
  // written out as "Термін: .", so every line has the same form.
  EXPECT_EQ(tool->calls()[0].stdinData,
            QString("- Кошторис. Кошторис докладно Хто: Петро. Термін: 01.04.2025.\n"
                    "- Звіт. Звіт докладно Хто: Олена. Термін: .")
                .toUtf8());
  EXPECT_TRUE(tool->calls()[0].argv.value(1).startsWith(globals().taskRules + " Обʼєднай ці задачі в одну:"));
  ASSERT_TRUE(m->joinDraft());
  EXPECT_EQ(m->joinDraft()->ids, QStringList({"a", "c"}));
  // A title is enough for a draft; a missing detail becomes an empty text.
  EXPECT_EQ(m->joinDraft()->detail, "");

  // Failures leave the items and the last draft alone.
  const auto before = stored();
  const auto lastDraft = m->joinDraft();
  // A draft needs a title that is not blank, inside a JSON object. The list covers a missing
  // title, a blank one, an array and a failing run.
  for (const QJsonObject& bad :
       {StandIn::step(R"({"detail":"без назви"})"), StandIn::step(R"({"title":" "})"), StandIn::step("[1,2]"),
        StandIn::step("", 1)}) {
    answer(bad);
    m->importError.set({});
    test::waitDone(proposeJoin(*m, t));
    EXPECT_EQ(m->importError(), "Не вдалося обʼєднати задачі, вони лишились як були");
    EXPECT_FALSE(m->merging());
    // The id shows that the model still holds the earlier draft and has not put another in its
    // place.
    EXPECT_EQ(m->joinDraft()->id, lastDraft->id);
  }

  EXPECT_EQ(stored(), before);

  // Two tasks already on the hub are refused before the tool is asked; one is fine.
  a.hubRow = 11;
  c.hubRow = 12;
  items({a, b, c});
  answer(R"({"title":"Разом"})");
  test::waitDone(proposeJoin(*m, t));
  // The refusal comes before the tool run, so no call is spent on tasks that cannot be joined.
  // Only one link to the hub can survive a join, and two linked tasks would lose one.
  EXPECT_TRUE(tool->calls().isEmpty());
  EXPECT_EQ(m->importError(), "Дві задачі вже передані в веб, їх обʼєднати не можна");
  m->picked.set({"a", "b"});
  test::waitDone(proposeJoin(*m, t));
  EXPECT_EQ(tool->calls().size(), 1);
}

TEST_F(TaskJoin, ASecondDraftWhileOneIsWrittenStartsNothing) {
  items({task("a", "Кошторис"), task("b", "Закупівля"), task("c", "Звіт")});
  answer(StandIn::gated("answer", StandIn::step(R"({"title":"Разом"})")));
  m->picked.set({"a", "b"});
  QCoro::Task<void> first = proposeJoin(*m, t);
  // Waits until the tool has really been started, so that the second request below meets a draft
  // in progress.
  ASSERT_TRUE(tool->waitForCalls(1, 30000));
  ASSERT_TRUE(m->merging());

  // The board and the task split can both press while the first draft is written.
  m->picked.set({"b", "c"});
  test::waitDone(proposeJoin(*m, t));
  EXPECT_EQ(tool->calls().size(), 1);
  EXPECT_TRUE(m->merging());

  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m->merging(); }, 60000));
  ASSERT_TRUE(m->joinDraft());
  // The picks changed to b and c while the tool was at work. The draft still names a and b, since
  // it belongs to the picks of the moment it was asked for.
  EXPECT_EQ(m->joinDraft()->ids, QStringList({"a", "b"}));
  EXPECT_EQ(tool->calls().size(), 1);
}

// ---- The join ----

TEST_F(TaskJoin, JoinKeepsTheHubLinkedTaskAndEverythingOfTheOthers) {
  // The survivor is b, the task linked to the hub, although it comes first neither in the file nor
  // in the draft. The three tasks differ in what they carry, so anything lost from one of them
  // shows in the result.
  MeetItem a = task("a", "Кошторис", "Петро", "01.04.2025");
  a.problem = "Брак техніки";
  a.also = QStringList{"Затримки оплат"};
  a.comments = QStringList{"к1"};
  a.history = QStringList{"02.03.2025 10:00 · а2", "01.03.2025 10:00 · а1"};
  a.merged = QStringList{"Раніше злите"};
  MeetItem b = task("b", "Закупівля", "", "");
  b.hubRow = 42;
  b.hubSub = "Відділ";
  b.t = 125;
  b.source = "mark";
  b.status = "progress";
  b.detail = "";
  // Differs from the problem of a only by case and outer blanks, so both must count as one
  // problem.
  b.problem = " брак ТЕХНІКИ\t";
  b.history = QStringList{"03.03.2025 10:00 · б1"};
  MeetItem c = task("c", "Звіт", "Олена", "");
  c.comments = QStringList{"к2", "к3"};
  c.also = QStringList{"Плинність кадрів"};
  MeetItem other = task("x", "Інша");
  items({a, other, b, c});

  ASSERT_TRUE(
      nork::saveAttachments(t, {Attachment("план.pdf", std::nullopt, QString("a")), Attachment("зустріч"),
                                Attachment("фото.png", std::nullopt, QString("c")),
                                Attachment("чуже.txt", std::nullopt, QString("x"))}));
  m->picked.set({"a", "b", "c"});
  // The second meeting uses the same ids on purpose: ids belong to a meeting, and a join must not
  // touch the proposals of another.
  m->mergeIdeas.set({{t, {{"a", "x"}, {"x", "y"}, {"c", "q"}}}, {"інша", {{"a", "b"}}}});
  m->card.set(CardRef{t, "c"});
  m->joinDraft.set(draft({"c", "a", "b"}));
  const int tick = m->tick();

  applyJoin(*m, draft({"c", "a", "b"}), kNow);

  const QList<MeetItem> after = stored();
  // b keeps its place after x; the other two are taken out of the list.
  ASSERT_EQ(ids(after), QStringList({"x", "b"}));
  const MeetItem s = after[1];
  // The hub link, the time, the source and the state come from the survivor, while title, detail
  // and due come from the draft.
  EXPECT_EQ(s.hubRow, 42);
  EXPECT_EQ(s.hubSub, "Відділ");
  EXPECT_EQ(s.t, 125);
  EXPECT_EQ(s.source, "mark");
  EXPECT_EQ(s.kind, "task");
  EXPECT_EQ(s.title, "Разом");
  EXPECT_EQ(s.detail, "Спільна справа");
  EXPECT_EQ(s.due, "20.03.2025");
  EXPECT_EQ(s.status, "progress");
  // What was merged earlier comes first, then one record for each joined task in file order, the
  // survivor included. A record keeps the task's own wording, so the problem of b appears
  // untrimmed, and its empty detail is left out.
  EXPECT_EQ(
      s.merged,
      QStringList({"Раніше злите",
                   "Кошторис (Петро, 01.04.2025, Не почато). Кошторис докладно Проблема: Брак "
                   "техніки; Затримки оплат.",
                   "Закупівля (без відповідального, без дедлайну, В роботі) Проблема:  брак "
                   "ТЕХНІКИ\t.",
                   "Звіт (Олена, без дедлайну, Не почато). Звіт докладно Проблема: Плинність кадрів."}));
  // The distinct problems in file order are "Брак техніки", "Затримки оплат" and "Плинність
  // кадрів". The first becomes the problem and the rest go to also, with the first spelling kept.
  EXPECT_EQ(s.problem, "Брак техніки");
  EXPECT_EQ(s.also, QStringList({"Затримки оплат", "Плинність кадрів"}));
  EXPECT_EQ(s.comments, QStringList({"к1", "к2", "к3"}));
  // The new line goes on top and the older lines follow task by task, not by date: the entry of 3
  // March from b stands after those of 1 and 2 March from a.
  EXPECT_EQ(s.history,
            QStringList({"08.03.2025 09:05 · Обʼєднано задач: 3: Кошторис; Закупівля; Звіт",
                         "02.03.2025 10:00 · а2", "01.03.2025 10:00 · а1", "03.03.2025 10:00 · б1"}));

  QStringList owners;
  for (const Attachment& x : attachments(t)) owners << x.task.value_or("-");
  // Files of a and c move to the survivor. The one without a task stays without, and the one of x
  // is left alone.
  EXPECT_EQ(owners, QStringList({"b", "-", "b", "x"}));

  EXPECT_TRUE(m->picked().isEmpty());
  // Groups that name a joined task are dropped, even where the other id was not part of the join;
  // the group of x and y stays.
  EXPECT_EQ(m->mergeIdeas().value(t), QList<QStringList>({{"x", "y"}}));
  EXPECT_EQ(m->mergeIdeas().value("інша"), QList<QStringList>({{"a", "b"}}));
  // The open card showed c, which no longer exists, so it has to close.
  EXPECT_FALSE(m->card());
  EXPECT_FALSE(m->joinDraft());
  EXPECT_GT(m->tick(), tick);
}

TEST_F(TaskJoin, JoinStateProblemsAndCardFollowTheJoinedTasks) {
  struct Case {
    const char* name;
    QList<std::pair<QString, std::optional<bool>>> states;  // status, done
    QString state;
    std::optional<bool> done;
  };
  // No task has a hub link here, so the first one survives. When the survivor was done but another
  // task was still open, the joined work is not finished, and the state goes back to "new" with
  // the older flag set to false.
  const QList<Case> cases{
      {"a done survivor with an open task becomes new",
       {{"done", std::nullopt}, {"progress", std::nullopt}},
       "new",
       false},
      {"the older done flag counts as done too", {{"", true}, {"", std::nullopt}}, "new", false},
      {"two done tasks stay done", {{"done", std::nullopt}, {"", true}}, "done", std::nullopt},
      {"an open survivor keeps its own state",
       {{"blocked", std::nullopt}, {"done", std::nullopt}},
       "blocked",
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MeetItem a = task("a", "А");
    MeetItem b = task("b", "Б");
    // An empty status in the table leaves the task's own default in place, so the older flag can
    // be tested alone.
    if (!c.states[0].first.isEmpty()) a.status = c.states[0].first;
    a.done = c.states[0].second;
    if (!c.states[1].first.isEmpty()) b.status = c.states[1].first;
    b.done = c.states[1].second;
    items({a, b});
    m->card.set(CardRef{t, "a"});
    applyJoin(*m, draft({"a", "b"}), kNow);
    const QList<MeetItem> after = stored();
    ASSERT_EQ(ids(after), QStringList({"a"}));
    EXPECT_EQ(after[0].state(), c.state);
    // Only a reopened task must have the flag written out; the other cases leave it unchecked.
    if (c.done) {
      EXPECT_EQ(after[0].done, c.done);
    }
    // The card shows the survivor, so it stays.
    EXPECT_EQ(m->card(), (CardRef{t, "a"}));
    EXPECT_FALSE(after[0].problem);
    EXPECT_FALSE(after[0].also);
    EXPECT_EQ(after[0].comments, QStringList());
  }

  // One problem title in all of them: problem set, no also.
  MeetItem a = task("a", "А");
  a.problem = "Брак";
  MeetItem b = task("b", "Б");
  // The problem sits in also instead of problem, and differs by case and a trailing blank. It is
  // still recognised as the same, so nothing is left over for also.
  b.also = QStringList{"БРАК "};
  items({a, b});
  applyJoin(*m, draft({"a", "b"}), kNow);
  EXPECT_EQ(stored()[0].problem, "Брак");
  EXPECT_FALSE(stored()[0].also);
}

TEST_F(TaskJoin, JoinChangesNothingWhenTheDraftNoLongerFits) {
  MeetItem a = task("a", "А");
  MeetItem b = task("b", "Б");
  items({a, b});
  // The bytes are compared, not the parsed tasks, so even a rewrite with equal contents but
  // another layout would be noticed.
  const QByteArray before = *test::bytesOf(itemsFile(t));

  // Only one of the tasks is left.
  m->picked.set({"a", "gone"});
  m->joinDraft.set(draft({"a", "gone"}));
  applyJoin(*m, draft({"a", "gone"}), kNow);
  EXPECT_EQ(*test::bytesOf(itemsFile(t)), before);
  // The draft and the picks stay, so the user does not lose what was chosen when the join cannot
  // go ahead.
  EXPECT_TRUE(m->joinDraft());
  EXPECT_EQ(m->picked(), TextSet({"a", "gone"}));

  // Both reached the hub after the draft was written.
  a.hubRow = 1;
  b.hubRow = 2;
  items({a, b});
  const QByteArray linked = *test::bytesOf(itemsFile(t));
  // The draft was written before the tasks had their hub rows, so the check made when proposing
  // cannot cover this. The join has to test the tasks as they are now.
  applyJoin(*m, draft({"a", "b"}), kNow);
  EXPECT_EQ(*test::bytesOf(itemsFile(t)), linked);
  EXPECT_EQ(m->importError(), "Дві задачі вже передані в веб, їх обʼєднати не можна");
  EXPECT_TRUE(m->joinDraft());
}

TEST_F(TaskJoin, JoinLeavesAnUndecodableAttachmentIndexAsItIs) {
  items({task("a", "А"), task("b", "Б")});
  // The index breaks off in the middle of its second entry. The first one is readable and names b,
  // the task about to disappear, so there would be a reason to rewrite it.
  const QByteArray broken = R"([{"id":"A","name":"план.pdf","task":"b"},{"id":)";
  const QString index = put(attachIndex(t), broken);
  applyJoin(*m, draft({"a", "b"}), kNow);
  // The join of the tasks goes through all the same; the index does not hold it up.
  EXPECT_EQ(ids(stored()), QStringList({"a"}));
  EXPECT_EQ(test::bytesOf(index), broken);
}

// The person of the draft becomes a known person and a participant of the meeting, although
// neither of the joined tasks named her.
TEST_F(TaskJoin, JoinPutsTheDraftsPersonOnTheMeeting) {
  items({task("a", "А"), task("b", "Б"), task("c", "В")});
  applyJoin(*m, draft({"a", "b"}, "Марія"), kNow);
  EXPECT_TRUE(m->knownPeople().contains("Марія"));
  EXPECT_EQ(m->participants(t).count("Марія"), 1);
  // Already there: not toggled off again.
  applyJoin(*m, draft({"a", "c"}, "Марія"), kNow);
  EXPECT_EQ(m->participants(t).count("Марія"), 1);
}

}  // namespace
}  // namespace nork
