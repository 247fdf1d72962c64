// The hub transport against a real loopback server: what goes on the wire,
// how each kind of answer is read, and how often a request may be sent.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include "closed_port.h"
#include "core/globals.h"
#include "hub_fixture.h"

namespace nork::test {
namespace {

// Every test gets a temporary home and a loopback stub of its own, and starts with a secret file
// and no auth.json. The stub keeps its script and request log for the whole test, so a loop over
// cases has to clear them itself.
class HubClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    useWorkspace("kalyn");
  }

  // The globals go in first because they decide where the secret file lies. The secret of the
  // previous workspace is removed before the new one is written, so a switch never leaves two
  // behind; on the first call there is none to remove. The file ends in a newline, which must not
  // reach the header.
  void useWorkspace(const QString& workspace) {
    installHubGlobals(home, workspace, stub.apiBase());
    if (!secretPath.isEmpty()) QFile::remove(secretPath);
    secretPath = globals().hubSecret;
    writeFile(secretPath, "secret-of-" + workspace.toUtf8() + "\n");
  }

  // ASSERT_TRUE returns from this function alone, which is why it has to be void; a caller carries
  // on after a failed open.
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }

  TempHome home;
  HubStub stub;
  QString secretPath;
};

TEST_F(HubClient, SendsOneJsonPostWithCookieAndAuthHeaderInOrder) {
  const QByteArray reply = R"({"meetings":[],"people":[{"id":3,"name":"Оля"}]})";
  HubReply answer;
  answer.body = reply;
  stub.on("/api/nork_meeting", answer);

  const QJsonObject body{
      {"id", 42}, {"title", "Нарада & план"}, {"task_row", QJsonArray{1, 2}}, {"ok", true}};
  const HubOutcome out = callHub("nork_meeting", body);
  ASSERT_FALSE(out.error) << out.errorText();
  EXPECT_EQ(*out.body, reply);  // the bytes as they came

  const QList<HubRequest> sent = stub.requests();
  ASSERT_EQ(sent.size(), 1);
  const HubRequest& r = sent.first();
  EXPECT_EQ(r.method.toStdString(), "POST");
  EXPECT_EQ(r.path.toStdString(), "/api/nork_meeting");
  EXPECT_EQ(r.json(), body);
  // Comparing the bytes as well as the parsed object pins the compact form. QJsonObject keeps its
  // keys sorted, so the order they are written in above does not matter.
  EXPECT_EQ(r.body, QJsonDocument(body).toJson(QJsonDocument::Compact));
  EXPECT_EQ(r.header("Content-Type").toStdString(), "application/json");
  EXPECT_EQ(r.header("Cookie").toStdString(), "co=kalyn");
  EXPECT_EQ(r.header("X-NORK-Secret").toStdString(), "secret-of-kalyn");
  EXPECT_FALSE(r.hasHeader("X-NORK-Token"));

  // Only the three headers of interest are collected, since the network library adds others of its
  // own. Names are lowered first because HTTP header names have no fixed case.
  QStringList order;
  for (const auto& [name, value] : r.headers) {
    const QString n = QString::fromLatin1(name).toLower();
    if (n == "content-type" || n == "cookie" || n == "x-nork-secret") order << n;
  }
  EXPECT_EQ(order.join(",").toStdString(), "content-type,cookie,x-nork-secret");
}

TEST_F(HubClient, ReadsEachKindOfAnswer) {
  struct Case {
    const char* name;
    HubReply reply;
    // Unset means a failure is expected. An empty QByteArray is a set value, so the 200 with an
    // empty body still goes through the success branch below.
    std::optional<QByteArray> body;  // expected body on success
    QString error;                   // expected text on failure
  };
  HubReply html;
  html.status = 500;
  html.contentType = "text/html";
  html.body = "<html><body>Internal error</body></html>";
  HubReply notFound;
  notFound.status = 404;
  HubReply empty;
  HubReply plain;
  plain.contentType = "text/plain";
  plain.body = "не JSON";
  HubReply errorNotText = HubReply::json(QJsonObject{{"error", 7}}, 500);

  // Of the statuses here only 200 succeeds, whatever its body holds. With the others a textual
  // "error" member is shown as it stands, even on 201, and anything else, such as the number 7,
  // falls back to the general text.
  const QList<Case> cases = {
      {"500 with an error text", HubReply::error("Зустріч не знайдено", 500), {}, "Зустріч не знайдено"},
      {"500 with HTML", html, {}, "Хаб не відповів"},
      {"201 without error", HubReply::json(QJsonObject{{"id", 5}}, 201), {}, "Хаб не відповів"},
      {"201 with an error text", HubReply::error("Створено не те", 201), {}, "Створено не те"},
      {"404 with an empty body", notFound, {}, "Хаб не відповів"},
      {"500 whose error is a number", errorNotText, {}, "Хаб не відповів"},
      {"200 with an empty body", empty, QByteArray(), {}},
      {"200 that is not JSON", plain, QByteArray("не JSON"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stub.clearRequests();
    stub.on("/api/nork_meta", c.reply);
    const HubOutcome out = callHub("nork_meta");
    if (c.body) {
      ASSERT_FALSE(out.error) << out.errorText();
      EXPECT_EQ(out.body->toStdString(), c.body->toStdString());
    } else {
      ASSERT_TRUE(out.error);
      EXPECT_EQ(out.error->code(), HubError::Status);
      EXPECT_EQ(out.errorText(), c.error.toStdString());
    }
    // The wait comes before the count, otherwise a late second send would be missed here and land
    // in the log of the next case.
    settle(100);
    EXPECT_EQ(stub.requests().size(), 1) << "an answered request is never sent again";
  }
}

TEST_F(HubClient, ResendsALostConnectionUpToThreeSendsInAll) {
  struct Case {
    QString action;
    int drops;
    int sends;  // requests the hub sees
    bool answered;
    // Zero leaves "id" out of the body altogether, which is what makes nork_meeting a creating
    // call; with 41 the same action may be resent.
    qint64 id = 0;  // sent as "id" when set
  };
  // With two drops, sends one and two are lost and the third is answered, so the hub sees 3. With
  // three drops the third send is lost too, and the standing answer is never reached.
  const QList<Case> cases = {
      {"nork_meetings", 1, 2, true},
      {"nork_meetings", 2, 3, true},
      {"nork_meetings", 3, 3, false},
      {"nork_task_set", 3, 3, false},
      // Creating a task is never repeated: one lost connection fails at once.
      {"nork_task_new", 1, 1, false},
      {"nork_task_new", 0, 1, true},
      // Nor is making a hub meeting (no id yet); storing into one is.
      {"nork_record", 1, 1, false},
      {"nork_meeting", 1, 1, false},
      {"nork_meeting", 1, 2, true, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.action + " dropped " + QString::number(c.drops)).toStdString());
    stub.clearScript();
    stub.clearRequests();
    const QString path = "/api/" + c.action;
    // Scripted drops are used up one by one before the standing answer set after them applies.
    for (int i = 0; i < c.drops; ++i) stub.onceOn(path, HubReply::drop());
    stub.on(path, HubReply::json(QJsonObject{{"row", 77}}));

    QJsonObject body{{"name", "Купити папір"}};
    if (c.id) body.insert("id", c.id);
    const HubOutcome out = callHub(c.action, body);
    settle();
    EXPECT_EQ(stub.requestsTo(path).size(), c.sends);
    if (c.answered) {
      ASSERT_FALSE(out.error) << out.errorText();
      EXPECT_EQ(out.body->toStdString(), R"({"row":77})");
    } else {
      ASSERT_TRUE(out.error);
      EXPECT_EQ(out.error->code(), HubError::Transport);
      EXPECT_EQ(out.errorText(), "Звʼязок із Хабом обірвався");
    }
    // A resend has to carry the same body as the first send, so each logged request is checked,
    // not just the last.
    for (const HubRequest& r : stub.requestsTo(path))
      EXPECT_EQ(r.json().value("name").toString(), "Купити папір");
  }
}

TEST_F(HubClient, TaskCreationAfterOtherCallsStillGoesOutOnce) {
  // Earlier calls must not leave a kept-alive connection that a dropped
  // nork_task_new could be quietly resent on.
  stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(callHub("nork_meta").error);
  // A single drop followed by a standing answer: any resend would succeed, so it would show both
  // as a missing error and as a second request.
  stub.onceOn("/api/nork_task_new", HubReply::drop());
  stub.on("/api/nork_task_new", HubReply::json(QJsonObject{{"row", 1}}));

  const HubOutcome out = callHub("nork_task_new", QJsonObject{{"name", "x"}});
  settle();
  EXPECT_TRUE(out.error);
  EXPECT_EQ(stub.requestsTo("/api/nork_task_new").size(), 1);
}

// A kept-alive connection may be one the server has already dropped: every
// call asks for a connection of its own and gets one.
TEST_F(HubClient, EveryCallGoesOnAConnectionOfItsOwn) {
  stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  for (int i = 0; i < 3; ++i) ASSERT_FALSE(callHub("nork_meta").error);
  const QList<HubRequest> sent = stub.requests();
  ASSERT_EQ(sent.size(), 3);
  // Each open connection has its own client port, so a reused connection would repeat a port and
  // leave fewer than three in the set.
  QSet<quint16> ports;
  for (const HubRequest& r : sent) {
    EXPECT_EQ(r.header("Connection"), "close");
    ports.insert(r.peerPort);
  }
  EXPECT_EQ(ports.size(), 3);
}

TEST_F(HubClient, CookieFollowsTheWorkspace) {
  stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  // SetUp has already installed "kalyn", so the loop switches away and back. A cookie or secret
  // remembered from an earlier workspace would fail one of the two rounds.
  for (const QString workspace : {"stev", "kalyn"}) {
    useWorkspace(workspace);
    stub.clearRequests();
    const HubOutcome out = callHub("nork_meta");
    ASSERT_FALSE(out.error) << out.errorText();
    ASSERT_EQ(stub.requests().size(), 1);
    EXPECT_EQ(stub.requests().first().header("Cookie"), "co=" + workspace);
    EXPECT_EQ(stub.requests().first().header("X-NORK-Secret"), "secret-of-" + workspace);
  }
}

TEST_F(HubClient, StoredLoginWinsAndNoLoginSendsNothing) {
  stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  const QString authFile = globals().dataRoot + "/auth.json";
  // The secret file from SetUp is still there, so both ways of logging in exist at this point and
  // the token has to win.
  writeFile(authFile, R"({"token":"tok-1","company":"kalyn","name":"Оля","login":"olia"})");

  ASSERT_FALSE(callHub("nork_meta").error);
  ASSERT_EQ(stub.requests().size(), 1);
  EXPECT_EQ(stub.requests().first().header("X-NORK-Token").toStdString(), "tok-1");
  EXPECT_FALSE(stub.requests().first().hasHeader("X-NORK-Secret"));

  // The login goes, the secret is used at once.
  QFile::remove(authFile);
  ASSERT_FALSE(callHub("nork_meta").error);
  // The log is not cleared in this test, so the counts run on: 1 after the token, 2 after the
  // secret, and still 2 after the refused call.
  ASSERT_EQ(stub.requests().size(), 2);
  EXPECT_EQ(stub.requests().last().header("X-NORK-Secret").toStdString(), "secret-of-kalyn");
  EXPECT_FALSE(stub.requests().last().hasHeader("X-NORK-Token"));

  // Neither: nothing leaves the machine.
  QFile::remove(secretPath);
  const HubOutcome out = callHub("nork_meta");
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->code(), HubError::NoLogin);
  EXPECT_EQ(out.errorText(), "Увійдіть у Хаб");
  settle();
  EXPECT_EQ(stub.requests().size(), 2);
}

TEST_F(HubClient, RefusesAddressesThatWouldExposeTheSecret) {
  struct Case {
    QString base;
    QString error;
  };
  // Plain http is refused for any host here that is not loopback, a private 10.x address included.
  // A scheme other than http or https is a wrong address even on loopback, as are free text and an
  // empty string.
  const QList<Case> cases = {
      {"http://hub.example.com/api/", "Незахищена адреса Хабу: потрібна https://"},
      {"http://10.0.0.7:8790/api/", "Незахищена адреса Хабу: потрібна https://"},
      {"ftp://127.0.0.1/api/", "Неправильна адреса Хабу"},
      {"not a hub address", "Неправильна адреса Хабу"},
      {"", "Неправильна адреса Хабу"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base.toStdString());
    // Only the address changes; the workspace stays the one whose secret SetUp wrote, so a refusal
    // comes from the address and not from a missing login.
    installHubGlobals(home, "kalyn", c.base);
    const HubOutcome out = callHub("nork_meta");
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.errorText(), c.error.toStdString());
  }
  settle();
  EXPECT_TRUE(stub.requests().isEmpty());
}

TEST_F(HubClient, NoServerIsATransportFailureNotResent) {
  const ClosedPort closed;
  // Port 0 would mean that no port was obtained, and the address built from it would prove
  // nothing.
  ASSERT_NE(closed.port(), 0);
  installHubGlobals(home, "kalyn", QString("http://127.0.0.1:%1/api/").arg(closed.port()));

  const HubOutcome out = callHub("nork_meta");
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->code(), HubError::Transport);
  // A connection that was never made has its own text, different from the one for a connection
  // lost after sending, though both carry the Transport code.
  EXPECT_EQ(out.errorText(), "Немає звʼязку з Хабом");
}

}  // namespace
}  // namespace nork::test
