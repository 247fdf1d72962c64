// A task whose hand-over reached the hub but whose answer was lost: the real
// program, started twice on one home against the hub stand-in, makes one row
// on the hub, and the task waits for the person with its mark kept.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include "core/globals.h"
#include "file_fixture.h"
#include "hub_stub.h"
#include "program_run.h"
#include "tasks/items_store.h"
#include "temp_home.h"

namespace nork::test {
namespace {

const QString kNew = QStringLiteral("/api/nork_task_new");
// The push of the meeting's texts, which each sync cycle makes after it
// has sent the tasks: the stand-in refuses it, so every cycle asks again.
const QString kRecord = QStringLiteral("/api/nork_record");

TEST(HeldTask, AHandOverWhoseAnswerWasLostIsNotSentAgainAfterARestart) {
  TempHome home;
  HubStub stub;
  ASSERT_TRUE(stub.isListening());
  home.installGlobals("kalyn", stub.apiBase());
  put(globals().hubSecret, "secret\n");
  const QString t = put(globals().folder + "/2026-03-07 10-00 — Нарада — бюджет відділу.txt",
                        "[00:01] Олена Коваль: кошторис до пʼятниці\n");
  const MeetItem task("task", true, "Кошторис на обладнання — «Склад №2»", "", "Олена Коваль", "20.03.2031");
  ASSERT_TRUE(saveItems(t, {task}));

  stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  stub.on("/api/nork_meetings",
          HubReply::json(QJsonObject{{"meetings", QJsonArray{}}, {"people", QJsonArray{}}}));
  stub.on(kRecord, HubReply::error("не зараз", 503));
  stub.on(kNew, HubReply::drop());  // the hub makes the row; the answer never arrives

  QProcessEnvironment env;
  env.insert("NORK_WORKSPACE", "kalyn");
  env.insert("NORK_HUB", stub.apiBase());
  {
    ProgramRun first(env);
    ASSERT_TRUE(first.waitForStage("ready"));
    // The first sync cycle sends the task, then goes on to the meeting.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stub.requestsTo(kRecord).isEmpty(); }, 60000));
    ASSERT_EQ(stub.requestsTo(kNew).size(), 1);
  }
  const qsizetype records = stub.requestsTo(kRecord).size();
  const QList<MeetItem> kept = itemsOf(t);
  ASSERT_EQ(kept.size(), 1);
  EXPECT_EQ(kept[0].hubHeld, true) << "the mark is kept with the task";
  EXPECT_FALSE(kept[0].hubRow.has_value());

  ProgramRun second(env);
  ASSERT_TRUE(second.waitForStage("ready"));
  // A cycle of the second run has passed the tasks once it reaches the meeting.
  ASSERT_TRUE(QTest::qWaitFor([&] { return stub.requestsTo(kRecord).size() > records; }, 60000));
  EXPECT_EQ(stub.requestsTo(kNew).size(), 1) << "one row on the hub";
  EXPECT_EQ(itemsOf(t).value(0).hubHeld, true);
}

}  // namespace
}  // namespace nork::test
