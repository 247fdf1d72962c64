/*
 * Checks how a week's protocol is decoded from JSON, loaded into the model, changed by actions and
 * saved back into its meeting. The decoding test works on plain bytes; the others script answers
 * per path on a loopback hub, run the model's coroutines to their end and compare both the model's
 * state and the requests that arrived. Actions and saves follow one sequence: their own request, a
 * reload of the protocol, then a pull of the discuss list. That makes the order of requests part
 * of the expected result, so recorded requests are often cleared between the setup and the step
 * under test.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>

#include "bounded_wait.h"
#include "proto_fixture.h"
#include "task_hub_fixture.h"
#include "tasks/protocol.h"

namespace {

using nork::decodeProto;
using nork::ProtoData;
using nork::PTask;
using nork::test::discussPath;
using nork::test::HubReply;
using nork::test::json;
using nork::test::TaskHub;

const QString protoPath = QStringLiteral("/api/nork_protocol");
const QString meetingPath = QStringLiteral("/api/nork_meeting");
const QString acceptPath = QStringLiteral("/api/nork_accept");
const QString loadFailed = QStringLiteral("Не вдалося взяти дані з вебу");

// One whole task row; `extra` is spliced in after the required keys.
QByteArray taskRow(qint64 row, const QByteArray& extra = {}) {
  // `extra` must bring its own leading comma, as in `,"uid":7.0`, because it lands straight after
  // `"subs":0`. Tests break a row by replacing exact text such as `"accepted":""`, so a change of
  // spelling or spacing here would turn those replacements into no-ops.
  return R"({"row":)" + QByteArray::number(row) +
         R"(,"name":"Задача","accepted":"","proof_need":"","discuss":"","fact_end":"",)"
         R"("plan_end":"","ongoing":"","reject_reason":"","who":"","grp":"","subs":0)" +
         extra + "}";
}

// `rest` stands for everything after the task list, so a caller passing its own has to repeat both
// `groups` and `users`. An empty `tasks` gives `{"tasks":[],"groups":[],"users":[]}`, which is a
// valid protocol.
QByteArray reply(const QByteArray& tasks, const QByteArray& rest = R"("groups":[],"users":[])") {
  return R"({"tasks":[)" + tasks + "]," + rest + "}";
}

// The body goes out as raw bytes with status 200, so a test can also serve text that is not JSON
// or a protocol that must not decode.
HubReply protocolOf(const QByteArray& body) {
  return HubReply::raw(200, body, "application/json");
}

// A model whose screen shows Saturday 2026-01-24, on a Wednesday of that week.
struct ProtoHub : TaskHub {
  ProtoHub() {
    m->today = [] { return QDate(2026, 1, 21); };
    // Actions and saves end with a pull of this list, so an empty one is on hand by default; a
    // test that looks at the pulled tasks sets its own.
    stub.on(discussPath(), HubReply::json(json(R"({"tasks":[]})")));
  }
  void load(const QString& day = QStringLiteral("2026-01-24")) { nork::test::waitDone(m->loadProto(day)); }
  // Runs the action together with its follow-up requests to the end and passes on protoCall's
  // result, which is false in the tests below when the action itself fails.
  bool call(const QString& action, const QJsonObject& body,
            const QString& day = QStringLiteral("2026-01-24")) {
    return nork::test::waitDone(m->protoCall(action, body, day));
  }
  // Covers the requests to every path since the last clear, so that the sequence across paths can
  // be compared as one list.
  QStringList paths() const {
    QStringList out;
    for (const auto& r : stub.requests()) out << r.path;
    return out;
  }
};

// Decoding is all or nothing: one wrong key anywhere gives no protocol at all, even beside a good
// row. Nothing is coerced either, so "1" is not a row number and false is not a count.
TEST(ProtoRecords, ARowDecodesOnlyWhenEveryRequiredKeyIsThereWithItsType) {
  struct Case {
    const char* what;
    QByteArray body;
  };
  // Each body has one defect, so a case can't pass because of another. A row of 1.5 is refused,
  // while the uid of 7.0 further down reads as 7: a whole value is what counts, not how it is
  // written.
  const QList<Case> broken = {
      {"not json", "<html>"},
      {"an array", "[]"},
      {"no tasks", R"({"groups":[],"users":[]})"},
      {"no users", R"({"tasks":[],"groups":[]})"},
      {"groups null", R"({"tasks":[],"groups":null,"users":[]})"},
      {"a group that is a number", R"({"tasks":[],"groups":["Офіс",3],"users":[]})"},
      {"a row given as a string", reply(taskRow(1).replace(R"("row":1)", R"("row":"1")"))},
      {"a fractional row", reply(taskRow(1).replace(R"("row":1)", R"("row":1.5)"))},
      {"accepted missing", reply(taskRow(1).replace(R"("accepted":"",)", ""))},
      {"accepted null", reply(taskRow(1).replace(R"("accepted":"")", R"("accepted":null)"))},
      {"subs as text", reply(taskRow(1).replace(R"("subs":0)", R"("subs":"0")"))},
      {"subs as a flag", reply(taskRow(1).replace(R"("subs":0)", R"("subs":false)"))},
      {"one good row, one broken", reply(taskRow(1) + "," + taskRow(2).replace(R"("who":"",)", ""))},
      {"a row that is a text", reply(taskRow(1) + R"(,"рядок")")},
      {"uid as text", reply(taskRow(1, R"(,"uid":"5")"))},
      {"status as a number", reply(taskRow(1, R"(,"status":1)"))},
      {"a user without a name", reply("", R"("groups":[],"users":[{"id":1}])")},
      {"a user's side as a number", reply("", R"("groups":[],"users":[{"id":1,"name":"Олена","side":2}])")},
      {"a meeting without details", reply("", R"("meeting":{"id":4},"groups":[],"users":[])")},
      {"a meeting id as text", reply("", R"("meeting":{"id":"4","details":""},"groups":[],"users":[])")},
      {"a meeting that is a text", reply("", R"("meeting":"субота","groups":[],"users":[])")},
  };
  for (const Case& c : broken) EXPECT_EQ(decodeProto(c.body), std::nullopt) << c.what;

  // Absent or null optionals have no value; unknown keys are passed over.
  const auto read =
      decodeProto(reply(taskRow(1, R"(,"uid":null,"sub":null,"status":null,"colour":"red")") + "," +
                            taskRow(2, R"(,"uid":7.0,"sub":"Склад","status":"done")"),
                        R"("meeting":null,"groups":["Офіс"],"users":[{"id":7,"name":"Олена"}],"x":1)"));
  // Ends the test here on failure, since the lines below dereference the optional and index into
  // its lists.
  ASSERT_TRUE(read);
  EXPECT_EQ(read->meeting, std::nullopt);
  ASSERT_EQ(read->tasks.size(), 2);
  EXPECT_EQ(read->tasks[0].uid, std::nullopt);
  EXPECT_EQ(read->tasks[0].sub, std::nullopt);
  EXPECT_EQ(read->tasks[0].status, std::nullopt);
  EXPECT_EQ(read->tasks[1].uid, 7);
  EXPECT_EQ(read->tasks[1].sub, QString("Склад"));
  EXPECT_EQ(read->users[0].side, std::nullopt);
  // Written back with the same keys, absent values left out.
  EXPECT_EQ(decodeProto(QJsonDocument(read->toJson()).toJson()), read);
  // The round trip above can't show this: a uid written as null would read back as absent too, and
  // the two protocols would still be equal.
  EXPECT_FALSE(read->tasks[0].toJson().contains("uid"));

  // Empty lists give a value equal to a default ProtoData, which is not the same as the empty
  // optional of a failed decode.
  EXPECT_EQ(decodeProto(R"({"tasks":[],"groups":[],"users":[]})"), ProtoData{});
}

TEST(ProtoLoad, ALoadAsksForItsDayAndHoldsTheProtocolUntilAnotherLoadSucceeds) {
  ProtoHub hub;
  // An old error is planted so that the empty text checked after the load proves that a successful
  // load clears it.
  hub.m->protoError.set("стара помилка");
  hub.stub.on(protoPath, protocolOf(nork::test::exampleProtocol()));
  hub.load();
  EXPECT_EQ(hub.bodies(protoPath), QList<QJsonObject>{json(R"({"day":"2026-01-24"})")});
  ASSERT_TRUE(hub.m->proto());
  EXPECT_EQ(hub.m->proto(), decodeProto(nork::test::exampleProtocol()));
  EXPECT_EQ(hub.m->protoDay(), "2026-01-24");
  EXPECT_EQ(hub.m->protoError(), "");
  // A copy, not a view of the model, so the comparisons after each failed load are with the state
  // from before it.
  const auto shown = hub.m->proto();

  // A broken reply or a failed hub: the failure text, the protocol stays.
  for (const HubReply& bad : {protocolOf(reply(taskRow(1).replace(R"("accepted":"")", R"("accepted":null)"))),
                              HubReply::error("Хаб зайнятий", 503), HubReply::drop()}) {
    // Reset in each round, or the text left by the previous failure would satisfy the check by
    // itself.
    hub.m->protoError.set("");
    hub.stub.on(protoPath, bad);
    hub.load();
    // One fixed text for all three failures: a load does not show the hub's own words, while a
    // failed action does.
    EXPECT_EQ(hub.m->protoError(), loadFailed);
    EXPECT_EQ(hub.m->proto(), shown);
    EXPECT_EQ(hub.m->protoDay(), "2026-01-24");
  }

  // Empty lists are a protocol too.
  hub.stub.on(protoPath, protocolOf(R"({"tasks":[],"groups":[],"users":[]})"));
  hub.load("2026-01-31");
  EXPECT_EQ(hub.m->proto(), ProtoData{});
  EXPECT_EQ(hub.m->protoDay(), "2026-01-31");
  // The last failed round left loadFailed here, so this also shows the success wiping it.
  EXPECT_EQ(hub.m->protoError(), "");
  // A load by itself leaves the discuss list alone; that pull belongs to actions and saves.
  EXPECT_TRUE(hub.stub.requestsTo(discussPath()).isEmpty());
}

// The action is sent with its body unchanged, then the protocol is asked for again for the day
// given to protoCall, then the discuss list is pulled. The tests below hold all three steps in
// place for a failed action as well, and the error shown at the end is the action's.
TEST(ProtoCall, AnActionIsFollowedByAReloadAndAPullWhateverItsOutcome) {
  ProtoHub hub;
  hub.stub.on(protoPath, protocolOf(reply(taskRow(1))));
  hub.stub.on(discussPath(),
              HubReply::json(json(R"({"tasks":[{"row":1,"name":"Задача","discuss":"так"}]})")));
  hub.load();
  hub.stub.clearRequests();

  // Success: the reply of the action is never read, the reload replaces the protocol.
  hub.stub.on(acceptPath, protocolOf("не json"));
  hub.stub.on(protoPath, protocolOf(reply(taskRow(1, R"(,"status":"done")"))));
  const QJsonObject accept = json(R"({"row":1,"result":"ok"})");
  EXPECT_TRUE(hub.call("nork_accept", accept));
  EXPECT_EQ(hub.paths(), QStringList({acceptPath, protoPath, discussPath()}));
  EXPECT_EQ(hub.bodies(acceptPath), QList<QJsonObject>{accept});
  EXPECT_EQ(hub.bodies(protoPath), QList<QJsonObject>{json(R"({"day":"2026-01-24"})")});
  EXPECT_EQ(hub.m->proto()->tasks[0].status, QString("done"));
  EXPECT_EQ(hub.m->discuss().size(), 1);
  EXPECT_EQ(hub.m->protoError(), "");

  // `error` is the full text shown to the user: a fixed prefix, then the hub's message or, when
  // the reply has none, a general sentence.
  struct Case {
    const char* what;
    HubReply action;
    HubReply reload;
    const char* error;
  };
  // The reloads bring row 2, then row 3, so a reload that worked always differs from the state
  // before it. In the last case both requests fail, and the action's text must win over the one a
  // failed load sets.
  const QList<Case> failures = {
      {"the hub's own text, reload fine", HubReply::error("Рядок закрито", 409),
       protocolOf(reply(taskRow(2))), "Не вдалося: Рядок закрито"},
      {"no text of its own", HubReply::raw(500, "", "text/plain"), protocolOf(reply(taskRow(3))),
       "Не вдалося: Хаб не відповів"},
      {"the reload fails too", HubReply::error("Рядок закрито", 409), HubReply::error("ні", 500),
       "Не вдалося: Рядок закрито"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    // Taken anew for every case, because the protocol carries over from one case to the next.
    const auto before = hub.m->proto();
    hub.stub.clearRequests();
    hub.stub.on(acceptPath, c.action);
    hub.stub.on(protoPath, c.reload);
    EXPECT_FALSE(hub.call("nork_accept", accept));
    EXPECT_EQ(hub.paths(), QStringList({acceptPath, protoPath, discussPath()}));
    EXPECT_EQ(hub.m->protoError(), c.error);
    if (c.reload.status == 200)
      EXPECT_NE(hub.m->proto(), before);
    else
      EXPECT_EQ(hub.m->proto(), before);
  }

  // Not logged in: nothing reaches the hub, the reload cannot either.
  QFile::remove(nork::globals().hubSecret);
  // The requests of the last failure case have to go first, or the check for an empty list would
  // count them.
  hub.stub.clearRequests();
  EXPECT_FALSE(hub.call("nork_accept", accept));
  EXPECT_TRUE(hub.stub.requests().isEmpty());
  EXPECT_EQ(hub.m->protoError(), "Не вдалося: Увійдіть у Хаб");
}

// Two loads can be in flight together, so the order of the answers must not decide what is shown.
// A gated reply holds one answer back while a newer load finishes, then lets it through.
TEST(ProtoLoad, ALateAnswerNeverPutsBackAnOlderStateOrAWeekTheScreenLeft) {
  ProtoHub hub;
  auto weekOf = [](qint64 row) { return protocolOf(reply(taskRow(row))); };
  int finished = 0;
  // Starts a load without blocking and counts it once it is over; QCoro tasks run as soon as they
  // are called. The lambda needs a name that outlives the task, since a coroutine reads its
  // captures from the closure object after it resumes.
  auto run = [&](QCoro::Task<void> task) -> QCoro::Task<> {
    co_await std::move(task);
    ++finished;
  };

  // Two loads of one week: the first asked answers last and is dropped.
  hub.stub.onceOn(protoPath, HubReply::gated("first", weekOf(1)));
  hub.stub.onceOn(protoPath, weekOf(2));
  auto first = run(hub.m->loadProto("2026-01-24"));
  // The first request must have arrived before the second is made: the one-off replies are used up
  // in order, and the gated one is meant for the first.
  ASSERT_TRUE(hub.waitFor(protoPath, 1));
  auto second = run(hub.m->loadProto("2026-01-24"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 1; }));
  hub.stub.openGate("first");
  // The overtaken load still runs to its end; just its result, row 1, is dropped in favour of row
  // 2.
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 2; }));
  EXPECT_EQ(hub.m->proto()->tasks[0].row, 2);

  // An action on 24 January whose reload answers after the screen went on to
  // 31 January: the later week stays, and so does the action's failure.
  hub.stub.clearRequests();
  hub.stub.on(acceptPath, HubReply::error("Рядок закрито", 409));
  hub.stub.onceOn(protoPath, HubReply::gated("reload", weekOf(3)));
  hub.stub.onceOn(protoPath, weekOf(4));
  // Starts as true so that the false checked at the end must have come from protoCall.
  bool ok = true;
  auto action = [&]() -> QCoro::Task<> {
    ok = co_await hub.m->protoCall("nork_accept", json(R"({"row":2,"result":"ok"})"), "2026-01-24");
    ++finished;
  };
  auto acting = action();
  // By now the action has failed and its reload has taken the gated reply, so the load of 31
  // January gets row 4.
  ASSERT_TRUE(hub.waitFor(protoPath, 1));
  hub.load("2026-01-31");
  EXPECT_EQ(hub.m->protoDay(), "2026-01-31");
  hub.stub.openGate("reload");
  ASSERT_TRUE(QTest::qWaitFor([&] { return finished == 3; }));
  EXPECT_FALSE(ok);
  EXPECT_EQ(hub.m->proto()->tasks[0].row, 4);
  EXPECT_EQ(hub.m->protoDay(), "2026-01-31");
  EXPECT_EQ(hub.m->protoError(), "Не вдалося: Рядок закрито");
}

TEST(ProtoSave, TheExampleWeekIsWrittenInFrontOfTheMeetingsOwnText) {
  ProtoHub hub;
  QByteArray week = nork::test::exampleProtocol();
  // The meeting already holds an older protocol, dated 17.01.26, followed by a line of its own.
  // The `\n` in these raw strings are two characters each, which the JSON decoder turns into line
  // breaks.
  week.replace(R"("details": "")",
               R"("details": "Протокол наради 17.01.26\n\n# План на тиждень (дедлайн )"
               R"(23.01.26)\n\n# Плани на кінець місяця (31.01.26) і квартал (31.03.26)\n\n)"
               R"(Порядок денний: кава")");
  hub.stub.on(protoPath, protocolOf(week));
  hub.stub.on(meetingPath, HubReply::json(json(R"({"ok":true})")));
  hub.load();
  hub.stub.clearRequests();

  const QMap<qint64, QString> notes{{101, "без зауважень"}, {102, ""}};
  EXPECT_TRUE(nork::test::waitDone(hub.m->saveProto("2026-01-24", notes)));
  EXPECT_EQ(hub.paths(), QStringList({meetingPath, protoPath, discussPath()}));
  // The older protocol text is replaced rather than pushed down: what remains of the old details
  // is the last line, after one blank line.
  const QString details = nork::test::exampleText() + "\n\nПорядок денний: кава";
  // Compared as bytes, not as parsed JSON, so the line breaks are escaped by hand and `details`
  // stands before `id`, the sorted order in which QJsonObject writes its keys.
  const QByteArray expected = R"({"details":")" + details.toUtf8().replace("\n", "\\n") + R"(","id":812})";
  EXPECT_EQ(hub.stub.requestsTo(meetingPath).value(0).body, expected);

  // A failed save says so; the reload still runs.
  hub.stub.clearRequests();
  hub.stub.on(meetingPath, HubReply::error("Зустріч закрита", 409));
  EXPECT_FALSE(nork::test::waitDone(hub.m->saveProto("2026-01-24", notes)));
  EXPECT_EQ(hub.paths(), QStringList({meetingPath, protoPath, discussPath()}));
  EXPECT_EQ(hub.m->protoError(), "Не вдалося: Зустріч закрита");
}

// A save needs a held protocol, of the same day as asked for, with a meeting in it. If one of
// these is lacking it returns false.
TEST(ProtoSave, NothingIsSentWithoutAMeetingOrForAnotherWeeksRows) {
  ProtoHub hub;
  EXPECT_FALSE(nork::test::waitDone(hub.m->saveProto("2026-01-24", {})));  // nothing loaded yet
  hub.stub.on(protoPath, protocolOf(nork::test::exampleProtocol()));
  hub.load();
  // The screen has moved on, but the next week has not come in.
  EXPECT_FALSE(nork::test::waitDone(hub.m->saveProto("2026-01-31", {})));
  QByteArray noMeeting = nork::test::exampleProtocol();
  // Renaming the key makes the meeting absent without breaking the protocol, since unknown keys
  // are passed over when decoding.
  noMeeting.replace(R"("meeting")", R"("later")");
  hub.stub.on(protoPath, protocolOf(noMeeting));
  hub.load();
  // Leaves the last save alone under the check below: unlike a save the hub turned down, one
  // refused here does not even reload.
  hub.stub.clearRequests();
  EXPECT_FALSE(nork::test::waitDone(hub.m->saveProto("2026-01-24", {})));
  EXPECT_TRUE(hub.stub.requests().isEmpty());
}

}  // namespace
