// The hub stand-in must behave like a real HTTP server: later client tests trust
// what it records and what it answers.
#include <gtest/gtest.h>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>
#include <QtTest/QTest>

#include <memory>

#include "support/hub_stub.h"

namespace nork::test {
namespace {

// What is left of a reply once it is destroyed. Status stays 0 when no HTTP response arrived.
// Header names are stored in lower case, which is why header() lowers the name it looks up.
struct Answer {
  int status = 0;
  QByteArray body;
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  QByteArray header(const QByteArray& name) const { return headers.value(name.toLower()); }
  QHash<QByteArray, QByteArray> headers;
};

// Sends a request with a real QNetworkAccessManager and waits for the answer.
Answer send(QNetworkAccessManager& net, const QString& url, const QByteArray& verb,
            const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& headers = {}) {
  QNetworkRequest request{QUrl(url)};
  for (const auto& [key, value] : headers) request.setRawHeader(key, value);
  // The caller owns the reply, so the pointer frees it on return; everything a test needs is
  // copied into Answer first.
  std::unique_ptr<QNetworkReply> reply(net.sendCustomRequest(request, verb, body));
  // Waiting this way keeps the event loop running, and the reply cannot progress without it.
  EXPECT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, 10000)) << url.toStdString();
  Answer answer;
  answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  answer.body = reply->readAll();
  answer.error = reply->error();
  for (const auto& [key, value] : reply->rawHeaderPairs()) answer.headers.insert(key.toLower(), value);
  return answer;
}

TEST(HubStub, RecordsAJsonPostAndAnswersFromTheScript) {
  HubStub hub;
  ASSERT_TRUE(hub.isListening());
  EXPECT_EQ(hub.apiBase().toStdString(), "http://127.0.0.1:" + std::to_string(hub.port()) + "/api/");

  // A status other than the default 200 shows that the code comes from the script.
  HubReply meta = HubReply::json(QJsonObject{{"ok", true}, {"назва", "Київ"}}, 201);
  // Appended, not assigned, so the content type that json() supplies stays and can be checked
  // below.
  meta.headers.append({QByteArray("X-Hub-Version"), QByteArray("7")});
  hub.on("/api/nork_meta", meta);

  QNetworkAccessManager net;
  const QByteArray payload = R"({"action":"meta","text":"Привіт, світе"})";
  // The script was registered without a query, so this also shows that "?since=5" plays no part in
  // finding the answer.
  const Answer answer =
      send(net, hub.apiBase() + "nork_meta?since=5", "POST", payload,
           {{"Content-Type", "application/json"}, {"Cookie", "co=kalyn"}, {"X-NORK-Secret", "s3cret"}});

  EXPECT_EQ(answer.error, QNetworkReply::NoError);
  EXPECT_EQ(answer.status, 201);
  EXPECT_EQ(answer.header("Content-Type").toStdString(), "application/json");
  EXPECT_EQ(answer.header("X-Hub-Version").toStdString(), "7");
  const QJsonObject got = QJsonDocument::fromJson(answer.body).object();
  EXPECT_EQ(got.value("назва").toString().toStdString(), "Київ");

  const QList<HubRequest> all = hub.requests();
  // Fatal, since first() on an empty list is not allowed.
  ASSERT_EQ(all.size(), 1);
  const HubRequest& request = all.first();
  EXPECT_EQ(request.method.toStdString(), "POST");
  EXPECT_EQ(request.path.toStdString(), "/api/nork_meta");
  EXPECT_EQ(request.query.queryItemValue("since").toStdString(), "5");
  EXPECT_EQ(request.body, payload);
  EXPECT_EQ(request.json().value("text").toString().toStdString(), "Привіт, світе");
  // Header names as the client spelled them must not matter.
  EXPECT_EQ(request.header("x-nork-secret").toStdString(), "s3cret");
  EXPECT_EQ(request.header("COOKIE").toStdString(), "co=kalyn");
  EXPECT_EQ(request.header("content-type").toStdString(), "application/json");
  EXPECT_FALSE(request.hasHeader("X-NORK-Token"));
  EXPECT_EQ(hub.requestsTo("/api/nork_meta").size(), 1);
  EXPECT_TRUE(hub.requestsTo("/api/other").isEmpty());
}

TEST(HubStub, QueuedAnswersComeFirstThenTheStandingOneThenFallbacks) {
  HubStub hub;
  // Registered before the queued answers yet served after them: the kind of registration decides,
  // not its order.
  hub.on("/api/nork_list", HubReply::json(QJsonObject{{"n", "standing"}}));
  hub.onceOn("/api/nork_list", HubReply::json(QJsonObject{{"n", "first"}}));
  hub.onceOn("/api/nork_list", HubReply::error("busy", 503));
  // Reached only by paths that have no answer of their own, so the nork_list rows never get here.
  hub.onAny([](const HubRequest& request) {
    if (request.path == "/download/Nork-Mac.json") return HubReply::json(QJsonObject{{"version", "1.2"}});
    return HubReply::error("nope", 410);
  });

  struct Case {
    QString path;
    QByteArray verb;
    int status;
    QByteArray body;
  };
  // The rows form one sequence and must keep their order. The first two use up the queued answers,
  // the next two show that the standing one is not used up, and the last two fall through to the
  // handler above.
  const QList<Case> cases = {
      {"/api/nork_list", "POST", 200, R"({"n":"first"})"},
      {"/api/nork_list", "POST", 503, R"({"error":"busy"})"},
      {"/api/nork_list", "POST", 200, R"({"n":"standing"})"},
      {"/api/nork_list", "POST", 200, R"({"n":"standing"})"},
      {"/download/Nork-Mac.json", "GET", 200, R"({"version":"1.2"})"},
      {"/api/unknown", "POST", 410, R"({"error":"nope"})"},
  };
  QNetworkAccessManager net;
  for (const Case& c : cases) {
    const Answer answer = send(net, hub.base() + c.path, c.verb, "{}");
    EXPECT_EQ(answer.status, c.status) << c.path.toStdString();
    EXPECT_EQ(answer.body.toStdString(), c.body.toStdString()) << c.path.toStdString();
  }
  EXPECT_EQ(hub.requests().size(), cases.size());
  // Index 4 is the fifth row, the only GET.
  EXPECT_EQ(hub.requests().at(4).method.toStdString(), "GET");

  // Without any script a path is an error that names it.
  hub.clearScript();
  const Answer missing = send(net, hub.apiBase() + "nork_meta", "POST", "{}");
  EXPECT_EQ(missing.status, 404);
  EXPECT_EQ(QJsonDocument::fromJson(missing.body).object().value("error").toString().toStdString(),
            "no script for /api/nork_meta");

  hub.clearRequests();
  EXPECT_TRUE(hub.requests().isEmpty());
}

// The client has to be a separate process: a QNetworkAccessManager here would need the very event
// loop that is blocked. The exchange can finish only if the stub serves without this thread's
// loop.
TEST(HubStub, AnswersWhileTheMainThreadIsBlocked) {
  const QString curl = QStandardPaths::findExecutable("curl");
  if (curl.isEmpty()) GTEST_FAIL() << "curl is not installed (scripts/deps.sh installs it)";

  HubStub hub;
  hub.on("/api/nork_shot", HubReply::json(QJsonObject{{"url", "https://x/1.png"}}));
  // The explicit length keeps the bytes after the inner zero, where a plain C string would end. It
  // counts 17 written bytes plus the literal's closing zero.
  const QByteArray png("\x89PNG\r\n\x1a\n\0\xff binary", 18);

  // waitForFinished blocks this thread's event loop for the whole exchange.
  QProcess process;
  // --data-binary with @- sends standard input unchanged, line breaks included. --noproxy keeps a
  // proxy set in the environment out of the way, and -S still prints errors that -s would hide.
  process.start(curl,
                {"-s", "-S", "--noproxy", "*", "-X", "POST", "-H", "Content-Type: application/octet-stream",
                 "--data-binary", "@-", hub.apiBase() + "nork_shot?days=7&private=1"});
  ASSERT_TRUE(process.waitForStarted());
  process.write(png);
  // curl reads the body until end of input, so without this it would wait for more and the test
  // would time out.
  process.closeWriteChannel();
  ASSERT_TRUE(process.waitForFinished(10000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  EXPECT_EQ(process.readAllStandardOutput().toStdString(), R"({"url":"https://x/1.png"})");

  const QList<HubRequest> shots = hub.requestsTo("/api/nork_shot");
  ASSERT_EQ(shots.size(), 1);
  EXPECT_EQ(shots.first().body, png);
  EXPECT_EQ(shots.first().query.queryItemValue("days").toStdString(), "7");
  EXPECT_EQ(shots.first().query.queryItemValue("private").toStdString(), "1");
}

TEST(HubStub, AHeldAnswerDoesNotHoldBackOthersAndComesWhenItsGateOpens) {
  HubStub hub;
  hub.on("/api/slow", HubReply::gated("slow", HubReply::json(QJsonObject{{"n", "slow"}})));
  hub.on("/api/fast", HubReply::json(QJsonObject{{"n", "fast"}}));

  QNetworkAccessManager net;
  std::unique_ptr<QNetworkReply> slowReply(net.post(QNetworkRequest(QUrl(hub.apiBase() + "slow")), "{}"));
  // Makes sure the slow request has reached its gate before the fast one is sent; otherwise the
  // fast answer would prove nothing about being held back.
  ASSERT_TRUE(QTest::qWaitFor([&] { return hub.heldAt("slow") == 1; }, 30000));
  const Answer fast = send(net, hub.apiBase() + "fast", "POST", "{}");
  EXPECT_EQ(fast.body.toStdString(), R"({"n":"fast"})");
  EXPECT_FALSE(slowReply->isFinished());

  // The gate stays open from here on, so the last request to the same path passes straight
  // through.
  hub.openGate("slow");
  ASSERT_TRUE(QTest::qWaitFor([&] { return slowReply->isFinished(); }, 30000));
  EXPECT_EQ(slowReply->readAll().toStdString(), R"({"n":"slow"})");
  EXPECT_EQ(hub.heldAt("slow"), 0);
  // An open gate holds nobody.
  EXPECT_EQ(send(net, hub.apiBase() + "slow", "POST", "{}").body.toStdString(), R"({"n":"slow"})");
}

TEST(HubStub, ADelayedAnswerComesNoSoonerThanItsDelay) {
  HubStub hub;
  HubReply slow = HubReply::json(QJsonObject{{"n", "slow"}});
  slow.delayMs = 300;
  hub.on("/api/slow", slow);
  QNetworkAccessManager net;
  QElapsedTimer clock;
  // Started before the request goes out, so the measured time covers the whole delay plus the
  // round trip.
  clock.start();
  EXPECT_EQ(send(net, hub.apiBase() + "slow", "POST", "{}").body.toStdString(), R"({"n":"slow"})");
  // Five percent of 300 ms is 15 ms, so a timer may fire at 285; the limit of 280 leaves a little
  // room below that.
  EXPECT_GE(clock.elapsed(), 280) << "a coarse timer may fire up to 5 % early";
}

TEST(HubStub, DroppedConnectionIsAnErrorForTheClient) {
  HubStub hub;
  // A standing drop also closes the connection on any resend, so the failure does reach the
  // client.
  hub.on("/api/nork_meta", HubReply::drop());
  {
    QNetworkAccessManager net;
    const Answer dropped = send(net, hub.apiBase() + "nork_meta", "POST", "{}");
    EXPECT_EQ(dropped.error, QNetworkReply::RemoteHostClosedError);
    // With no response line there is no status attribute, and its empty value converts to 0.
    EXPECT_EQ(dropped.status, 0);
    EXPECT_TRUE(dropped.body.isEmpty());
  }

  // QNetworkAccessManager quietly resends a request whose connection closed
  // before any answer, so a single drop is seen only by the stub.
  hub.clearRequests();
  // The first attempt uses up this drop, and the resend then finds the standing answer.
  hub.onceOn("/api/nork_meta", HubReply::drop());
  hub.on("/api/nork_meta", HubReply::json(QJsonObject{{"ok", true}}));
  QNetworkAccessManager net;
  const Answer recovered = send(net, hub.apiBase() + "nork_meta", "POST", "{}");
  EXPECT_EQ(recovered.error, QNetworkReply::NoError);
  EXPECT_EQ(recovered.status, 200);
  // The dropped attempt is recorded too, so one send() leaves two requests.
  EXPECT_EQ(hub.requests().size(), 2);
}

}  // namespace
}  // namespace nork::test
