/*
 * Runs the pull of task states against a stubbed hub and checks what ends up in the stored items.
 * A test registers the hub's answers, adds items linked to rows, pulls, then compares the stored
 * items, their history lines and the requests the stub received. Two workspaces are covered:
 * "kalyn" takes over state, name, assignee and due day, while "stev" takes over the state alone.
 * The later tests hold answers behind gates, so that local edits, resends and a second pull fall
 * between a request and its answer.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "result_checks.h"
#include "task_hub_fixture.h"

namespace {

using nork::MeetItem;
using nork::test::HubReply;
using nork::test::json;
using nork::test::setPath;
using nork::test::statesPath;
using nork::test::TaskHub;

// Strips the leading time stamp so that history can be compared by text alone: "05.03.2026 14:07 ·
// Назва з вебу" becomes "Назва з вебу". An item without history gives an empty list, and a line
// without such a stamp passes unchanged. The order of the history is kept, which is newest first.
QStringList logged(const MeetItem& m) {
  QStringList out;
  for (QString line : m.history.value_or(QStringList{}))
    out << line.remove(QRegularExpression(R"(^\d{2}\.\d{2}\.\d{4} \d{2}:\d{2} · )"));
  return out;
}

// The text is spliced unparsed between the braces, so it has to be a complete JSON array.
HubReply states(const char* tasks) {
  return HubReply::json(json(QByteArray(R"({"tasks":)") + tasks + "}"));
}

TEST(TaskPull, TheRemoteWorkspaceTakesOverStateNameAssigneeAndDueWithOneLineEach) {
  TaskHub hub("kalyn");
  hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
  hub.stub.on(
      statesPath(),
      states(
          R"([{"row":4,"status":"done","name":"Нова назва","who":"Петро","plan_end":"2026-03-20","x":1}])"));
  const MeetItem task = hub.add("Звіт", 4, "Олена", "05.03.2026");
  hub.pull();
  const MeetItem after = hub.stored(task.id);
  EXPECT_EQ(after.status, QString("done"));
  EXPECT_EQ(after.done, true);
  EXPECT_EQ(after.title, "Нова назва");
  EXPECT_EQ(after.who, "Петро");
  EXPECT_EQ(after.due, "20.03.2026");
  // Newest first: the state is taken over before the name, the assignee and the due day, so its
  // line ends up last.
  EXPECT_EQ(logged(after), QStringList({"Термін із вебу: 20.03.2026", "Відповідальний із вебу: Петро",
                                        "Назва з вебу", "Статус із проєкту: Виконано"}));
  EXPECT_EQ(hub.bodies(nork::test::statesPath()), QList<QJsonObject>{json(R"({"rows":[4]})")});
  // Taken over, not echoed back.
  EXPECT_EQ(hub.handedIn(), 0u);
  EXPECT_TRUE(hub.stub.requestsTo(setPath()).isEmpty());

  // A steady hub writes nothing more.
  const int tick = hub.m->tick();
  // The same answer again. The due day now stands as "20.03.2026" while the hub still says
  // "2026-03-20", so the comparison has to go by the day and not by the spelling.
  hub.pull();
  EXPECT_EQ(hub.m->tick(), tick);
}

TEST(TaskPull, TheLocalWorkspaceTakesOverTheStateOnly) {
  TaskHub hub("stev");
  hub.stub.on(
      statesPath(),
      states(R"([{"row":4,"status":"blocked","name":"Нова назва","who":"Петро","plan_end":"2026-03-20"}])"));
  const MeetItem task = hub.add("Звіт", 4, "Олена", "05.03.2026");
  hub.pull();
  // The expected item starts as the one added, so the final equality also proves that name,
  // assignee and due day were left alone although the record carries other values. The history is
  // copied over because its time stamps can't be predicted; its text is checked separately.
  MeetItem expected = task;
  expected.status = "blocked";
  expected.done = false;
  const MeetItem after = hub.stored(task.id);
  expected.history = after.history;
  EXPECT_EQ(after, expected);
  EXPECT_EQ(logged(after), QStringList{"Статус із проєкту: Заблоковано"});
}

TEST(TaskPull, RecordsAreReadOneByOneAndOnlyRealDifferencesWrite) {
  TaskHub hub("kalyn");
  MeetItem fresh = hub.add("Нове", 1);
  const MeetItem twinA = hub.add("Перший", 2);
  const MeetItem twinB = hub.add("Другий", 2);
  // This is the day the hub sends as "2026-03-05", so the item keeps its own wording and gets no
  // history line.
  const MeetItem sameDay = hub.add("Той самий день", 3, "Олена", "до 5.3.2026");
  // No day can be read from this text, so it counts as different from whatever day the hub sends
  // and is replaced.
  const MeetItem vagueDue = hub.add("Колись", 5, "Олена", "колись");
  const MeetItem odd = hub.add("Дивний", 6);
  const MeetItem noStatus = hub.add("Без статусу", 7);
  const MeetItem blanks = hub.add("Порожні", 8);
  hub.add("Не звʼязана");
  // Row 7 has no status, so its name and assignee are not taken either. The record with the text
  // "8" as its row is passed over, otherwise the item would become done. Empty name and assignee
  // in row 8 don't wipe the local ones, and row 99 belongs to no item.
  hub.stub.on(statesPath(), states(R"([
      {"row":1,"status":"new"},
      {"row":2,"status":"progress"},
      {"row":2,"status":"blocked"},
      {"row":3,"status":"new","plan_end":"2026-03-05"},
      {"row":5,"status":"new","plan_end":"2026-04-01"},
      {"row":6,"status":"archived","plan_end":"не скоро"},
      {"row":7,"name":"Інша","who":"Петро"},
      {"row":"8","status":"done"},
      {"row":8,"status":"new","name":"","who":""},
      {"row":99,"status":"done"}])"));
  hub.pull();

  // The rows in the order of the items, duplicates kept; the unlinked task is not asked for.
  EXPECT_EQ(hub.bodies(statesPath()), QList<QJsonObject>{json(R"({"rows":[1,2,2,3,5,6,7,8]})")});
  EXPECT_EQ(hub.stored(fresh.id), fresh);  // "new" on both sides
  // Only the first of two items on one row follows, and the later record of that row wins.
  EXPECT_EQ(logged(hub.stored(twinA.id)),
            QStringList({"Статус із проєкту: Заблоковано", "Статус із проєкту: В роботі"}));
  EXPECT_EQ(hub.stored(twinB.id), twinB);
  EXPECT_EQ(hub.stored(sameDay.id), sameDay);
  EXPECT_EQ(hub.stored(vagueDue.id).due, "01.04.2026");
  // A state the table does not know is kept as it came.
  EXPECT_EQ(hub.stored(odd.id).status, QString("archived"));
  EXPECT_EQ(hub.stored(odd.id).done, false);
  // A single line also shows that the unreadable plan_end was not taken over as a due day.
  EXPECT_EQ(logged(hub.stored(odd.id)), QStringList{"Статус із проєкту: archived"});
  EXPECT_EQ(hub.stored(noStatus.id), noStatus);
  EXPECT_EQ(hub.stored(blanks.id), blanks);
}

TEST(TaskPull, ARowWithALocalChangeNotYetAtTheHubIsLeftAlone) {
  TaskHub hub("kalyn");
  // With the hub refusing, the local changes to row 4 stay unsent for as long as this answer is in
  // place.
  hub.stub.on(setPath(), HubReply::error("Хаб зайнятий", 503));
  hub.stub.on(statesPath(),
              states(R"([{"row":4,"status":"new","name":"Стара назва"},{"row":5,"status":"done"}])"));
  const MeetItem task = hub.add("Стара назва", 4);
  const MeetItem other = hub.add("Інша", 5);
  hub.m->setState(hub.t, task.id, "progress");
  hub.m->updateItem(hub.t, task.id, QString("Назва"), [](MeetItem& m) { m.title = "Нова назва"; });
  // Makes sure a send has really been tried before the pull begins.
  ASSERT_TRUE(hub.waitFor(setPath(), 1));
  hub.pull();
  EXPECT_EQ(hub.stored(task.id).state(), "progress");
  EXPECT_EQ(hub.stored(task.id).title, "Нова назва");
  EXPECT_EQ(hub.stored(other.id).state(), "done");  // other rows still follow

  // Once the hub takes the change, the row follows the hub again.
  hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
  // The wait has to come before the next pull: while a message for row 4 is still outstanding, the
  // pull would skip that row again.
  ASSERT_TRUE(hub.settled(4));
  hub.stub.on(statesPath(), states(R"([{"row":4,"status":"blocked","name":"Нова назва"}])"));
  hub.pull();
  EXPECT_EQ(hub.stored(task.id).state(), "blocked");
}

TEST(TaskPull, AnAnswerAskedForBeforeALocalChangeDoesNotUndoIt) {
  TaskHub hub("kalyn");
  hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
  // Someone blocked the task on the hub; the answer saying so is on its way
  // when the user here finishes it.
  hub.stub.on(statesPath(), HubReply::gated("old", states(R"([{"row":4,"status":"blocked"}])")));
  const MeetItem task = hub.add("Звіт", 4);
  bool pulled = false;
  // The coroutine reaches its captures through the lambda object, so the lambda is kept in a named
  // variable that outlives the suspension. A QCoro task starts running as soon as it is called,
  // without being awaited.
  auto run = [&]() -> QCoro::Task<> {
    co_await hub.m->pullTaskStates();
    pulled = true;
  };
  auto running = run();
  // The request must have reached the hub before the local change, or the answer would not be an
  // outdated one.
  ASSERT_TRUE(hub.waitFor(statesPath(), 1));
  hub.m->setState(hub.t, task.id, "done");
  // Nothing is waiting to be sent for row 4 any more, so a check for unsent changes would not
  // protect it. The pull also has to notice that the row changed after its request went out.
  ASSERT_TRUE(hub.settled(4));  // the hub has it before the old answer arrives
  EXPECT_FALSE(pulled);
  hub.stub.openGate("old");
  ASSERT_TRUE(QTest::qWaitFor([&] { return pulled; }));
  EXPECT_EQ(hub.stored(task.id).state(), "done");
}

TEST(TaskPull, AFailedStateMessageLeavesTheLinkAndIsSentAgainWhileThePullWaits) {
  TaskHub hub;
  hub.stub.on(nork::test::newPath(), HubReply::json(QJsonObject{{"row", 8}}));
  // The first state message fails, and the second falls through to the gated answer below, which
  // keeps the resend open during the pull.
  hub.stub.onceOn(setPath(), HubReply::error("зайнято", 500));
  hub.stub.on(setPath(), HubReply::gated("resend"));
  hub.stub.on(statesPath(), HubReply::json(json(R"({"tasks":[{"row":8,"status":"new"}]})")));
  MeetItem task = hub.add("Звіт");
  task.status = "progress";
  ASSERT_OK(hub.m->saveItems(hub.t, {task}));
  // The failed state message is no failure of the push: the row exists, so the link is stored and
  // no error is reported.
  EXPECT_EQ(hub.push(task), std::nullopt);
  EXPECT_EQ(hub.stored(task.id).hubRow, 8);
  ASSERT_TRUE(hub.m->taskOutbox.pending(8));
  hub.pull();  // the hub still says "new": not taken over while the resend is out
  EXPECT_EQ(hub.stored(task.id).state(), "progress");
  hub.stub.openGate("resend");
  ASSERT_TRUE(hub.settled(8));
  // Two equal bodies: the failed message and its resend.
  EXPECT_EQ(hub.bodies(setPath()), QList<QJsonObject>(2, json(R"({"row":8,"status":"progress"})")));
}

TEST(TaskPull, FailuresChangeNothingAndOnePullRunsAtATime) {
  struct Case {
    const char* name;
    HubReply reply;
  };
  // Only the body is replaced, so the reply stays a successful one whose text can't be parsed.
  auto notJson = HubReply::json(QJsonObject{});
  notJson.body = "tasks";
  const QList<Case> cases = {
      {"hub error", HubReply::error("ні", 500)},
      {"not json", notJson},
      {"no tasks", HubReply::json(QJsonObject{{"rows", QJsonArray{}}})},
      {"tasks not objects", states(R"([{"row":4,"status":"done"}, 4])")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskHub hub("kalyn");
    hub.stub.on(statesPath(), c.reply);
    const MeetItem task = hub.add("Звіт", 4);
    const int tick = hub.m->tick();
    hub.pull();
    EXPECT_EQ(hub.m->tick(), tick);
    EXPECT_EQ(hub.stored(task.id), task);
  }

  TaskHub hub("kalyn");
  hub.add("Вільна");
  hub.pull();
  EXPECT_TRUE(hub.stub.requests().isEmpty());  // nothing linked, nothing asked

  hub.stub.on(statesPath(), HubReply::gated("slow", states(R"([{"row":4,"status":"done"}])")));
  const MeetItem task = hub.add("Звіт", 4);
  int finished = 0;
  auto run = [&]() -> QCoro::Task<> {
    co_await hub.m->pullTaskStates();
    ++finished;
  };
  // The first call is suspended on the gated answer when the second one starts. Both have to
  // finish, yet only one request goes out and the state is logged once.
  auto first = run();
  auto second = run();
  ASSERT_TRUE(hub.waitFor(statesPath(), 1));
  hub.stub.openGate("slow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }));
  EXPECT_EQ(hub.stub.requestsTo(statesPath()).size(), 1);
  EXPECT_EQ(logged(hub.stored(task.id)), QStringList{"Статус із проєкту: Виконано"});
}

}  // namespace
