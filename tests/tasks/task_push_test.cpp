/*
 * Runs the push that creates a hub row from a local item, and checks the body sent, the link
 * stored afterwards and the state messages that follow. The creation answer is either given at
 * once or held behind the gate "row", which leaves room to delete, edit or push the item again
 * while the request is open. Success leaves a row number, a sub-project name and one history line
 * on the item. A failure leaves the item unchanged, apart from a held mark where the hub may have
 * created the row after all. The last test covers the reading of due days from free text.
 */
#include <gtest/gtest.h>

#include "core/constants.h"
#include "result_checks.h"
#include "task_hub_fixture.h"
#include "tasks/task_hub.h"

namespace {

using nork::MeetItem;
using nork::Person;
using nork::test::HubReply;
using nork::test::json;
using nork::test::newPath;
using nork::test::setPath;
using nork::test::TaskHub;

// The answer to a creation: the new row number as a JSON integer, the form the push accepts as
// confirmation.
HubReply row(qint64 n) {
  return HubReply::json(QJsonObject{{"row", n}});
}

// The row's answer held until the test opens the gate "row".
HubReply heldRow(qint64 n) {
  return HubReply::gated("row", row(n));
}

TEST(TaskPush, TheBodyCarriesExactlyOneOfTheAssigneeKeys) {
  struct Case {
    QString who;
    const char* body;
  };
  // Two people share a name, and the first match decides, so "Петро" is sent as id 3. The owner is
  // listed too, yet goes out as "me" and not as id 5.
  const QList<Person> people = {{3, "Петро"}, {4, "Петро"}, {5, nork::ownerName}};
  const QList<Case> cases = {
      // The owner wins even over a hub person of the same name.
      {nork::ownerName,
       R"({"name":"Звіт","sub":"Задачі з нарад","plan_end":"2026-03-05","brief":"Подробиці","me":true})"},
      {"Петро",
       R"({"name":"Звіт","sub":"Задачі з нарад","plan_end":"2026-03-05","brief":"Подробиці","assignee_id":3})"},
      // Exact names only: no trimming, no case folding.
      {"петро ",
       R"({"name":"Звіт","sub":"Задачі з нарад","plan_end":"2026-03-05","brief":"Подробиці","owner":"петро "})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who.toStdString());
    TaskHub hub;
    hub.stub.on(newPath(), row(42));
    const MeetItem task = hub.add("Звіт", std::nullopt, c.who);
    EXPECT_EQ(hub.push(task, "2026-03-05", people), std::nullopt);
    // Whole bodies are compared, so a second assignee key next to the expected one would fail the
    // test.
    EXPECT_EQ(hub.bodies(newPath()), QList<QJsonObject>{json(c.body)});
  }
}

TEST(TaskPush, ALinkIsRecordedWithItsHistoryLineAndNoEcho) {
  TaskHub hub;
  hub.stub.on(newPath(), row(42));
  const MeetItem task = hub.add("Звіт");
  // Taken before the push, so that the later comparison counts only what the push itself hands in.
  const quint64 handed = hub.handedIn();
  EXPECT_EQ(hub.push(task), std::nullopt);
  const MeetItem linked = hub.stored(task.id);
  EXPECT_EQ(linked.hubRow, 42);
  EXPECT_EQ(linked.hubSub, QString("Задачі з нарад"));
  // An assertion, because the next line dereferences the history and reads its first entry, which
  // must exist.
  ASSERT_EQ(linked.history.value_or(QStringList{}).size(), 1);
  // Only the end is compared, since the line begins with the current time.
  EXPECT_TRUE(linked.history->first().endsWith(" · Закинуто в проєкт: Задачі з нарад, рядок 42"));
  // A new task needs no state message.
  EXPECT_EQ(hub.handedIn(), handed);
  EXPECT_TRUE(hub.stub.requestsTo(setPath()).isEmpty());
}

TEST(TaskPush, AStateOtherThanNewFollowsTheCreation) {
  struct Case {
    std::optional<QString> status;
    std::optional<bool> done;
    std::optional<const char*> sent;
  };
  // The status decides when there is one, and the done flag counts only without it: done alone
  // sends "done", while "blocked" or "new" next to a set flag win over it. An item that comes out
  // as new sends nothing, because the hub creates rows in that state.
  const QList<Case> cases = {
      {std::nullopt, false, std::nullopt},  {std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, true, "done"},         {QString("blocked"), true, "blocked"},
      {QString("new"), true, std::nullopt},
  };
  for (const Case& c : cases) {
    TaskHub hub;
    hub.stub.on(newPath(), row(8));
    hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
    MeetItem task = hub.add("Звіт");
    task.status = c.status;
    task.done = c.done;
    // Stored before the push, so that the file and the copy handed over agree on the state.
    ASSERT_OK(hub.m->saveItems(hub.t, {task}));
    EXPECT_EQ(hub.push(task), std::nullopt);
    // The state message travels apart from the creation, so the push returning does not mean it
    // has arrived.
    ASSERT_TRUE(hub.settled(8));
    const auto expected =
        c.sent ? QList<QJsonObject>{QJsonObject{{"row", 8}, {"status", *c.sent}}} : QList<QJsonObject>{};
    EXPECT_EQ(hub.bodies(setPath()), expected) << c.sent.value_or("none");
  }
}

TEST(TaskPush, FailuresLeaveTheItemAsItWasWithTheirTexts) {
  struct Case {
    const char* name;
    QString who;
    std::optional<HubReply> reply;
    QString error;
    int requests;
    bool held;  // the hub may have made the row: the item keeps the held mark
  };
  auto notJson = HubReply::json(QJsonObject{});
  notJson.body = "рядок 5";
  // An error status with a body that holds no error text, which leads to the general message.
  auto bare = HubReply::json(QJsonObject{});
  bare.status = 502;
  bare.body = "oops";
  const QList<Case> cases = {
      {"blank assignee", " \t", std::nullopt, "Спершу поставте відповідального", 0, false},
      {"vague assignee", "Не визначено", std::nullopt, "Спершу поставте відповідального", 0, false},
      {"hub error", "Петро", HubReply::error("Немає підпроєкту", 400), "Немає підпроєкту", 1, false},
      {"no error text", "Петро", bare, "Хаб не відповів", 1, false},
      {"row not integer", "Петро", HubReply::json(QJsonObject{{"row", "42"}}), "Хаб не підтвердив задачу", 1,
       true},
      {"row missing", "Петро", HubReply::json(QJsonObject{{"id", 42}}), "Хаб не підтвердив задачу", 1, true},
      {"array", "Петро", HubReply::json(QJsonArray{42}), "Хаб не підтвердив задачу", 1, true},
      {"not json", "Петро", notJson, "Хаб не підтвердив задачу", 1, true},
      // Never sent twice: a lost answer may still have made a row.
      {"dropped", "Петро", HubReply::drop(), "Звʼязок із Хабом обірвався", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskHub hub;
    if (c.reply) hub.stub.on(newPath(), *c.reply);
    const MeetItem task = hub.add("Звіт", std::nullopt, c.who);
    EXPECT_EQ(hub.push(task), c.error);
    // The held mark is the one difference allowed; a link or a history line would break the
    // equality.
    MeetItem expected = task;
    if (c.held) expected.hubHeld = true;
    EXPECT_EQ(hub.stored(task.id), expected);
    EXPECT_EQ(hub.stub.requestsTo(newPath()).size(), c.requests);
    // The entry for the running push has to go on failure as well, or the item would stay marked
    // as being handed over.
    EXPECT_TRUE(hub.m->pushingTasks.isEmpty());
  }
}

TEST(TaskPush, AnItemThatVanishedMeanwhileIsNotWrittenBack) {
  TaskHub hub;
  hub.stub.on(newPath(), heldRow(8));
  const MeetItem task = hub.add("Звіт");
  const MeetItem other = hub.add("Інше");
  bool done = false;
  auto run = [&]() -> QCoro::Task<> {
    const QString sub = "Задачі з нарад", end = "2026-03-05";
    co_await hub.m->pushTask(hub.t, task, sub, end, {});
    done = true;
  };
  auto running = run();
  ASSERT_TRUE(hub.waitFor(newPath(), 1));
  // Saving replaces the whole list, so leaving the item out deletes it while its creation is still
  // open.
  ASSERT_OK(hub.m->saveItems(hub.t, {other}));
  hub.stub.openGate("row");
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
  // The late answer must neither bring the deleted item back nor attach its link to the remaining
  // one.
  EXPECT_EQ(hub.m->itemsOf(hub.t), QList<MeetItem>{other});
}

TEST(TaskPush, OneItemIsNeverPushedTwiceAtOnceNorAgainFromAStaleCopy) {
  TaskHub hub;
  hub.stub.on(newPath(), heldRow(8));
  const MeetItem task = hub.add("Звіт");
  std::optional<QString> firstError, secondError;
  bool firstDone = false;
  // The periodic push is under way when the card's button asks for the same item.
  auto periodic = [&]() -> QCoro::Task<> {
    // The push reports failure by throwing, and the text is kept for the check below. With the
    // error caught, the flag is set either way and the wait doesn't run into its time limit.
    try {
      const QString sub = "Задачі з нарад", end = "2026-03-05";
      co_await hub.m->pushTask(hub.t, task, sub, end, {});
    } catch (const nork::HubError& e) {
      firstError = e.text();
    }
    firstDone = true;
  };
  auto running = periodic();
  ASSERT_TRUE(hub.waitFor(newPath(), 1));
  // Refused at once: this call returns while the gate is still closed, so it does not queue behind
  // the first push.
  secondError = hub.push(task);
  EXPECT_EQ(secondError, QString("Задачу вже передають у веб"));
  hub.stub.openGate("row");
  ASSERT_TRUE(QTest::qWaitFor([&] { return firstDone; }));
  EXPECT_EQ(firstError, std::nullopt);
  // The copy taken before the link: the file says it is linked, nothing is sent.
  EXPECT_EQ(hub.push(task), std::nullopt);
  // Three pushes of one item, one creation request and one history line.
  EXPECT_EQ(hub.stub.requestsTo(newPath()).size(), 1);
  EXPECT_EQ(hub.stored(task.id).history->size(), 1);
}

TEST(TaskPush, ChangesMadeWhileTheRowWasCreatedFollowIt) {
  TaskHub hub;
  hub.stub.on(newPath(), heldRow(8));
  hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
  // The push below gets an empty list of people, so the id 3 in the later message has to come from
  // this list.
  hub.m->hubPeople = {{3, "Петро"}};
  const MeetItem task = hub.add("Звіт");
  bool done = false;
  auto run = [&]() -> QCoro::Task<> {
    const QString sub = "Задачі з нарад", end = "2026-03-05";
    co_await hub.m->pushTask(hub.t, task, sub, end, {});
    done = true;
  };
  auto running = run();
  ASSERT_TRUE(hub.waitFor(newPath(), 1));
  // Both edits hit an item that has no row yet, so there is nothing to address a message to. Once
  // the link is stored, they have to be found and sent.
  hub.m->setState(hub.t, task.id, "progress");
  hub.m->updateItem(hub.t, task.id, QString("Відповідальний: Петро"), [](MeetItem& m) { m.who = "Петро"; });
  EXPECT_TRUE(hub.stub.requestsTo(setPath()).isEmpty());  // not linked yet
  hub.stub.openGate("row");
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
  ASSERT_TRUE(hub.settled(8));
  // The state goes first, then the assignee. Unlike the creation body, this message carries an
  // empty owner along with the id.
  EXPECT_EQ(hub.bodies(setPath()), QList<QJsonObject>({json(R"({"row":8,"status":"progress"})"),
                                                       json(R"({"row":8,"assignee_id":3,"owner":""})")}));
}

TEST(TaskPush, IsoWritesTheReadDayWithHyphens) {
  const QDate thisYear = QDate::currentDate();
  // Day before month, padded to two digits: "5.3.2026" is 5 March. Words around the date are
  // ignored.
  EXPECT_EQ(nork::Model::iso("5.3.2026"), QString("2026-03-05"));
  EXPECT_EQ(nork::Model::iso("до 05.03.2026, бажано"), QString("2026-03-05"));
  // Without a year the current one is filled in, so "1.2" is 1 February of this year.
  EXPECT_EQ(nork::Model::iso("1.2"), QString("%1-02-01").arg(thisYear.year()));
  // Text without a day gives no value rather than an empty string, and so does empty text.
  EXPECT_EQ(nork::Model::iso("колись"), std::nullopt);
  EXPECT_EQ(nork::Model::iso(""), std::nullopt);
}

}  // namespace
