/*
 * Checks what editing, adding and deleting meeting tasks does to the stored list, to each task's
 * history and to the hub. An edit is stored at once; if the task is linked to a hub row, the
 * change may also be handed to the outbox, which sends one request per row at a time, merges what
 * waits behind it and tries again after a failure. The tests therefore wait with settled() before
 * counting requests, and use the outbox stamp to show that nothing was handed in. State changes go
 * out in both workspaces, field edits in just one of them.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QUuid>

#include "result_checks.h"
#include "scripted_dialogs.h"
#include "task_hub_fixture.h"
#include "tasks/task_hub.h"

namespace {

using nork::MeetItem;
using nork::test::HubReply;
using nork::test::json;
using nork::test::setPath;
using nork::test::TaskHub;

// Matches the time in front of a history line, such as "01.01.2026 10:00 · ".
const QRegularExpression stamped(R"(^\d{2}\.\d{2}\.\d{4} \d{2}:\d{2} · )");

// Checks the time stamp of every line and cuts it off, so that expected histories don't depend on
// the clock.
QStringList texts(const QStringList& lines) {
  QStringList out;
  for (const QString& line : lines) {
    // An EXPECT, because the fatal ASSERT macros can't be used in a function that returns a value.
    EXPECT_TRUE(stamped.match(line).hasMatch()) << line.toStdString();
    out << QString(line).remove(stamped);
  }
  return out;
}

// The text passed to updateItem becomes a new line at the front of the history; with std::nullopt
// the edit is stored without one. So three edits here leave two logged lines plus the one the last
// edit wrote itself.
TEST(ItemEdits, HistoryReadsNewestFirstAndOnlyLoggedEditsWriteALine) {
  TaskHub hub("stev");
  const MeetItem task = hub.add("Звіт");
  hub.m->updateItem(hub.t, task.id, QString("Відповідальний: Петро"), [](MeetItem& m) { m.who = "Петро"; });
  hub.m->updateItem(hub.t, task.id, std::nullopt, [](MeetItem& m) { m.detail = "Інше"; });
  hub.m->updateItem(hub.t, task.id, QString("Термін: прибрано"), [](MeetItem& m) {
    m.due.clear();
    // An edit that writes a line of its own: the logged one goes before it.
    m.history = QStringList{"01.01.2026 10:00 · Своє"} + m.history.value_or(QStringList{});
  });
  const MeetItem after = hub.stored(task.id);
  EXPECT_EQ(after.who, "Петро");
  EXPECT_EQ(after.detail, "Інше");
  EXPECT_EQ(texts(*after.history), QStringList({"Термін: прибрано", "Своє", "Відповідальний: Петро"}));
}

TEST(ItemEdits, AnUnknownIdWritesNothingAndADuplicateIdChangesTheFirstOnly) {
  TaskHub hub("stev");
  MeetItem a = hub.add("Перше");
  // The copy shares the id, which is how two items with one id come about here.
  MeetItem twin = a;
  twin.title = "Друге";
  ASSERT_OK(hub.m->saveItems(hub.t, {a, twin}));
  const int tick = hub.m->tick();
  hub.m->updateItem(hub.t, "немає", QString("x"), [](MeetItem& m) { m.title = "?"; });
  // An unchanged tick shows that no save took place, not merely that the list looks the same.
  EXPECT_EQ(hub.m->tick(), tick);

  hub.m->updateItem(hub.t, a.id, QString("Назва"), [](MeetItem& m) { m.title = "Нове"; });
  const auto list = hub.m->itemsOf(hub.t);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0].title, "Нове");
  EXPECT_EQ(list[1].title, "Друге");
  // The twin was not touched at all: it did not get a history line either.
  EXPECT_FALSE(list[1].history.has_value());
}

// The status and the older `done` flag have to agree after every change, also on the way back from
// done to progress. Unlike field edits, a state is sent in either workspace, provided the task is
// linked.
TEST(ItemEdits, SetStateKeepsDoneInStepAndSendsTheStateOfALinkedTaskInBothWorkspaces) {
  for (const QString ws : {"kalyn", "stev"}) {
    SCOPED_TRACE(ws.toStdString());
    TaskHub hub(ws);
    hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
    const MeetItem linked = hub.add("Звʼязана", 7);
    const MeetItem loose = hub.add("Вільна");

    hub.m->setState(hub.t, linked.id, "done");
    EXPECT_EQ(hub.stored(linked.id).status, QString("done"));
    EXPECT_EQ(hub.stored(linked.id).done, true);
    hub.m->setState(hub.t, linked.id, "progress");
    EXPECT_EQ(hub.stored(linked.id).done, false);
    EXPECT_EQ(texts(*hub.stored(linked.id).history), QStringList({"Статус: В роботі", "Статус: Виконано"}));
    hub.m->setState(hub.t, loose.id, "blocked");
    EXPECT_EQ(hub.stored(loose.id).state(), "blocked");

    // Spins the event loop until the outbox has nothing left for row 7; before that the list of
    // requests could still be short.
    ASSERT_TRUE(hub.settled(7));
    // In order, and nothing for the unlinked task; a state change echoes no edit.
    EXPECT_EQ(hub.bodies(setPath()), QList<QJsonObject>({json(R"({"row":7,"status":"done"})"),
                                                         json(R"({"row":7,"status":"progress"})")}));
  }
}

TEST(ItemEdits, AFailedStateMessageKeepsTheLocalStateAndTellsTheUser) {
  TaskHub hub("kalyn");
  // The first request gets this refusal and later ones the plain success below it.
  hub.stub.onceOn(setPath(), HubReply::error("Рядок зайнятий", 500));
  hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
  const MeetItem task = hub.add("Звіт", 9);
  hub.m->setState(hub.t, task.id, "done");
  // The message appears on the first refusal, while the retry is still to come.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !hub.m->importError().isEmpty(); }));
  EXPECT_EQ(hub.m->importError(), "Статус не дійшов у веб: Рядок зайнятий");
  // The refusal does not roll the local state back.
  EXPECT_EQ(hub.stored(task.id).state(), "done");
  // Sent again, the same message, until the hub takes it.
  ASSERT_TRUE(hub.settled(9));
  // Two equal bodies: the refused message and its repetition.
  EXPECT_EQ(hub.bodies(setPath()), QList<QJsonObject>(2, json(R"({"row":9,"status":"done"})")));
}

TEST(ItemEdits, EditsOfALinkedTaskEchoOnlyInTheRemoteWorkspace) {
  struct Case {
    const char* name;
    std::function<void(MeetItem&)> edit;
    const char* body;  // nullptr: no request
  };
  // A field is sent when it has a value the hub can use: "12.03.2026" goes out as 2026-03-12,
  // while "колись" is no date and stays local. A known person is sent by id with an empty owner,
  // an unknown one as a null id with the name as owner.
  const QList<Case> cases = {
      {"title", [](MeetItem& m) { m.title = "Нова назва"; }, R"({"row":5,"name":"Нова назва"})"},
      {"known person", [](MeetItem& m) { m.who = "Петро"; }, R"({"row":5,"assignee_id":3,"owner":""})"},
      {"unknown person", [](MeetItem& m) { m.who = "Гість"; },
       R"({"row":5,"assignee_id":null,"owner":"Гість"})"},
      {"due", [](MeetItem& m) { m.due = "12.03.2026"; }, R"({"row":5,"plan_end":"2026-03-12"})"},
      {"emptied title", [](MeetItem& m) { m.title.clear(); }, nullptr},
      {"emptied assignee", [](MeetItem& m) { m.who.clear(); }, nullptr},
      {"vague due", [](MeetItem& m) { m.due = "колись"; }, nullptr},
      {"detail", [](MeetItem& m) { m.detail = "Інше"; }, nullptr},
  };
  for (const Case& c : cases) {
    for (const QString ws : {"kalyn", "stev"}) {
      SCOPED_TRACE(std::string(c.name) + " in " + ws.toStdString());
      TaskHub hub(ws);
      hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
      // Two people share the name, and the first in the list is taken, hence the 3 in the expected
      // body.
      hub.m->hubPeople = {{3, "Петро"}, {4, "Петро"}};
      const MeetItem task = hub.add("Звіт", 5);
      // Read after the task is added, so that a difference can come from the edit alone.
      const quint64 handed = hub.handedIn();
      hub.m->updateItem(hub.t, task.id, QString("зміна"), c.edit);
      const bool sent = c.body && ws == "kalyn";
      // An empty list of requests could also mean that one is still on its way; the stamp tells at
      // once whether anything was handed in.
      EXPECT_EQ(hub.handedIn() != handed, sent);
      ASSERT_TRUE(hub.settled(5));
      EXPECT_EQ(hub.bodies(setPath()), sent ? QList<QJsonObject>{json(c.body)} : QList<QJsonObject>{});
    }
  }
}

TEST(ItemEdits, AnUnlinkedItemIsNeverSentWhateverChanged) {
  TaskHub hub("kalyn");
  // No hub row is set, and the item is not in any meeting: sendTaskEdit is called directly to test
  // its own check of the link.
  MeetItem before("task", true, "А", "", "Петро", "01.03.2026");
  MeetItem after = before;
  after.title = "Б";
  after.who = "Олена";
  const quint64 handed = hub.handedIn();
  hub.m->sendTaskEdit(before, after);
  EXPECT_EQ(hub.handedIn(), handed);
  EXPECT_TRUE(hub.stub.requests().isEmpty());
}

TEST(ItemEdits, QuickEditsOfOneTaskReachTheHubInOrderTheLatestWinning) {
  TaskHub hub("kalyn");
  // Holds the replies back, so the first request stays in flight while the later edits pile up
  // behind it.
  hub.stub.on(setPath(), HubReply::gated("set"));
  const MeetItem task = hub.add("Звіт", 5);
  for (const QString title : {"Один", "Два", "Три"})
    hub.m->updateItem(hub.t, task.id, QString("Назва"), [&](MeetItem& m) { m.title = title; });
  hub.m->updateItem(hub.t, task.id, QString("Термін"), [](MeetItem& m) { m.due = "09.03.2026"; });
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub.stub.heldAt("set") == 1; }, 30000));
  // Four edits have been made, yet one request is out.
  EXPECT_EQ(hub.bodies(setPath()).size(), 1);
  hub.stub.openGate("set");
  ASSERT_TRUE(hub.settled(5));
  // One request at a time: the first as it was, the ones that waited behind it
  // merged into one with the newest values.
  EXPECT_EQ(hub.bodies(setPath()),
            QList<QJsonObject>({json(R"({"row":5,"name":"Один"})"),
                                json(R"({"row":5,"name":"Три","plan_end":"2026-03-09"})")}));
}

// A refused value is not repeated blindly: the retry carries whatever is newest by then. "Один"
// fails, so the second request has "Два" and the new date; that one fails too and goes out again
// unchanged.
TEST(ItemEdits, AFailedEditIsSentAgainUnderANewerValueAndTheUserIsToldOnce) {
  TaskHub hub("kalyn");
  auto refused = HubReply::error("Хаб зайнятий", 503);
  // The delay keeps the first request unanswered long enough for the other edits to be waiting
  // when the refusal comes.
  refused.delayMs = 100;
  hub.stub.onceOn(setPath(), refused);
  hub.stub.onceOn(setPath(), HubReply::error("Хаб зайнятий", 503));
  hub.stub.on(setPath(), HubReply::json(QJsonObject{}));
  int errors = 0;
  QObject::connect(hub.m.get(), &nork::Model::changed, [&](nork::ModelField f) {
    if (f == nork::ModelField::importError) ++errors;
  });
  const MeetItem task = hub.add("Звіт", 5, "Олена", "05.03.2026");
  hub.m->updateItem(hub.t, task.id, QString("Назва"), [](MeetItem& m) { m.title = "Один"; });
  hub.m->updateItem(hub.t, task.id, QString("Термін"), [](MeetItem& m) { m.due = "09.03.2026"; });
  hub.m->updateItem(hub.t, task.id, QString("Назва"), [](MeetItem& m) { m.title = "Два"; });
  ASSERT_TRUE(hub.settled(5));
  EXPECT_EQ(hub.bodies(setPath()),
            QList<QJsonObject>({json(R"({"row":5,"name":"Один"})"),
                                json(R"({"row":5,"name":"Два","plan_end":"2026-03-09"})"),
                                json(R"({"row":5,"name":"Два","plan_end":"2026-03-09"})")}));
  EXPECT_EQ(hub.m->importError(), "Зміна не дійшла у веб: Хаб зайнятий");
  // Two requests were refused, but the error field changed once, so the user isn't told again for
  // every retry.
  EXPECT_EQ(errors, 1);
}

TEST(ItemEdits, AChangeTheHubKeepsRefusingIsDroppedAndTheRowFreed) {
  TaskHub hub("kalyn");
  hub.stub.on(setPath(), HubReply::error("Немає такого рядка", 404));
  const MeetItem task = hub.add("Звіт", 5);
  hub.m->setState(hub.t, task.id, "done");
  // Passes just because the change is given up: while it was still being retried, the row would
  // count as pending and block later changes.
  ASSERT_TRUE(hub.settled(5));
  // The first attempt and two more.
  EXPECT_EQ(hub.bodies(setPath()).size(), 3);
  EXPECT_EQ(hub.m->importError(), "Статус не дійшов у веб: Немає такого рядка");
}

TEST(ItemEdits, DeleteAsksWithTheHubSentenceOnlyForAHandedOverTask) {
  TaskHub hub("kalyn");
  nork::test::ScriptedDialogs dialogs;
  const MeetItem linked = hub.add("Звіт", 5);
  const MeetItem local = hub.add("Лист");

  dialogs.alertAnswer = 1;  // "Скасувати"
  hub.m->deleteTask(hub.t, linked);
  EXPECT_EQ(hub.m->itemsOf(hub.t).size(), 2);
  // An answer that matches no button leaves the task in place, the same as choosing to cancel.
  dialogs.alertAnswer = -1;
  hub.m->deleteTask(hub.t, local);
  EXPECT_EQ(hub.m->itemsOf(hub.t).size(), 2);
  ASSERT_EQ(dialogs.alerts.size(), 2);
  // The sentence about the hub is added because the task is linked to row 5; the unlinked one
  // below gets the shorter text.
  EXPECT_EQ(dialogs.alerts[0], (nork::Alert{"Видалити задачу «Звіт»?",
                                            "Її не можна буде відновити. У вебі Калин задача лишиться.",
                                            {"Видалити", "Скасувати"}}));
  EXPECT_EQ(dialogs.alerts[1].message, "Видалити задачу «Лист»?");
  EXPECT_EQ(dialogs.alerts[1].info, "Її не можна буде відновити.");
  EXPECT_TRUE(hub.stub.requests().isEmpty());
}

TEST(ItemEdits, DeleteNamesTheHubOfTheWorkspace) {
  TaskHub hub("stev");
  nork::test::ScriptedDialogs dialogs;
  dialogs.alertAnswer = 1;
  hub.m->deleteTask(hub.t, hub.add("Звіт", 5));
  ASSERT_EQ(dialogs.alerts.size(), 1);
  // The name in the sentence follows the workspace, so it has to differ from the one checked in
  // the test above.
  EXPECT_EQ(dialogs.alerts[0].info, "Її не можна буде відновити. У вебі stev задача лишиться.");
}

TEST(ItemEdits, DeleteRemovesEveryCopyUnpicksItAndClosesOnlyItsCard) {
  TaskHub hub("kalyn");
  nork::test::ScriptedDialogs dialogs;
  // The index of the first button, the one that confirms the deletion.
  dialogs.alertAnswer = 0;
  const MeetItem doomed = hub.add("Звіт", 5);
  const MeetItem other = hub.add("Лист");
  // The same item is saved twice, so removing just the first match would leave a copy behind.
  ASSERT_OK(hub.m->saveItems(hub.t, {doomed, other, doomed}));
  hub.m->picked.set({doomed.id, other.id});

  hub.m->card.set(nork::CardRef{hub.t, other.id});
  hub.m->deleteTask(hub.t, doomed);
  EXPECT_EQ(hub.m->itemsOf(hub.t), QList<MeetItem>{other});
  EXPECT_EQ(hub.m->picked(), nork::TextSet{other.id});
  // The open card shows the other task, so deleting this one must leave it open.
  EXPECT_TRUE(hub.m->card().has_value());

  // The card of the deleted item closes, whatever meeting it names.
  hub.m->card.set(nork::CardRef{"інша нарада", other.id});
  hub.m->deleteTask(hub.t, other);
  // The card named a different meeting but the same item, and it closed: the item's id decides.
  EXPECT_FALSE(hub.m->card().has_value());
  EXPECT_TRUE(hub.m->itemsOf(hub.t).isEmpty());
  // Deleting stays local even for the task linked to row 5, as the dialog's sentence tells the
  // user.
  EXPECT_EQ(hub.handedIn(), 0u);
  EXPECT_TRUE(hub.stub.requests().isEmpty());
}

TEST(ItemEdits, AddTaskAppendsAHandMadeTaskAndSendsNothing) {
  TaskHub hub("kalyn");
  const MeetItem first = hub.add("Було");
  EXPECT_OK(hub.m->addTask(hub.t, "Нова", "Текст", "Петро", "10.03.2026", "done"));
  // Without a meeting the task goes to the shared list of loose tasks, read back further down, and
  // the meeting's own list stays at two.
  EXPECT_OK(hub.m->addTask(std::nullopt, "Без наради", "", "", "", "new"));
  const auto list = hub.m->itemsOf(hub.t);
  ASSERT_EQ(list.size(), 2);
  EXPECT_EQ(list[0], first);
  const MeetItem& added = list[1];
  EXPECT_EQ(added.kind, "task");
  EXPECT_TRUE(added.formed);
  EXPECT_FALSE(added.t.has_value());
  EXPECT_EQ(added.title, "Нова");
  EXPECT_EQ(added.detail, "Текст");
  EXPECT_EQ(added.who, "Петро");
  EXPECT_EQ(added.due, "10.03.2026");
  EXPECT_EQ(added.source, "manual");
  EXPECT_EQ(added.status, QString("done"));
  // The flag is derived from the status given: true for "done" here, false for "new" below.
  EXPECT_EQ(added.done, true);
  EXPECT_FALSE(added.history.has_value());
  EXPECT_FALSE(added.hubRow.has_value());
  // The id must be a UUID in upper case without braces. Any other text parses to the null UUID,
  // whose printed form would not match the id.
  EXPECT_EQ(QUuid::fromString(added.id).toString(QUuid::WithoutBraces).toUpper(), added.id);

  const auto loose = hub.m->itemsOf(nork::globals().looseTasks);
  ASSERT_EQ(loose.size(), 1);
  EXPECT_EQ(loose[0].status, QString("new"));
  EXPECT_EQ(loose[0].done, false);
  // A task made by hand has no hub row, so there is nothing to hand to the outbox.
  EXPECT_EQ(hub.handedIn(), 0u);
  EXPECT_TRUE(hub.stub.requests().isEmpty());
}

}  // namespace
