// Redirects from the hub: a same-origin 307 or 308 is followed once with the
// same body; one to another origin is named and never followed, so the
// secret stays at home.
#include <gtest/gtest.h>

#include <QJsonDocument>

#include "core/globals.h"
#include "file_fixture.h"
#include "hub_fixture.h"

namespace nork::test {
namespace {

// The location is passed on as written, so a test can give a full URL, an absolute path or a
// relative name.
HubReply redirect(int status, const QString& location) {
  HubReply reply;
  reply.status = status;
  reply.headers = {{"Location", location.toUtf8()}};
  return reply;
}

// The two stubs are separate servers on their own ports, and a different port is enough to make a
// different origin.
class HubRedirect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    ASSERT_TRUE(elsewhere.isListening());
    installHubGlobals(home, "kalyn", stub.apiBase());
    put(globals().hubSecret, "secret\n");
  }

  TempHome home;
  HubStub stub;
  HubStub elsewhere;
};

TEST_F(HubRedirect, SameOriginTemporaryOrPermanentIsFollowedOnceWithTheSameBody) {
  const QJsonObject body{{"id", 42}, {"transcript", "текст"}};
  // All four lead to /api/moved. The last is relative, so it resolves against /api/nork_meeting by
  // replacing the final segment.
  const struct {
    int status;
    QString location;
  } cases[] = {{307, "/api/moved"}, {308, "/api/moved"}, {307, stub.apiBase() + "moved"}, {308, "moved"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QString("%1 %2").arg(c.status).arg(c.location).toStdString());
    stub.clearRequests();
    stub.clearScript();
    // Answered once with the redirect; the target then has a standing answer, so a further request
    // would show in the count and not as an error.
    stub.onceOn("/api/nork_meeting", redirect(c.status, c.location));
    stub.on("/api/moved", HubReply::json(QJsonObject{{"ok", true}}));

    const HubOutcome out = callHub("nork_meeting", body);
    ASSERT_FALSE(out.error) << out.errorText();
    EXPECT_EQ(QJsonDocument::fromJson(*out.body).object().value("ok"), true);
    const QList<HubRequest> sent = stub.requests();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1].path, "/api/moved");
    EXPECT_EQ(sent[1].method, "POST");
    // The bytes are compared, so a body built anew in another form would be noticed. The secret
    // and the cookie go along because the origin is the same.
    EXPECT_EQ(sent[1].body, sent[0].body);
    EXPECT_EQ(sent[1].json(), body);
    EXPECT_EQ(sent[1].header("X-NORK-Secret"), "secret");
    EXPECT_EQ(sent[1].header("Cookie"), "co=kalyn");
  }
}

TEST_F(HubRedirect, AnotherOriginIsNamedAndNeverReached) {
  const QString other = elsewhere.apiBase() + "nork_meeting";
  // This address leads back to the same stub, but the host is spelled localhost and not as in the
  // base, and that alone makes it another origin.
  const QString host = QString("http://localhost:%1/api/nork_meeting").arg(stub.port());
  for (const auto& [status, location] : {std::pair{307, other}, {308, host}, {302, other}}) {
    SCOPED_TRACE(location.toStdString());
    stub.clearRequests();
    stub.on("/api/nork_meeting", redirect(status, location));
    const HubOutcome out = callHub("nork_meeting", {{"id", 1}});
    ASSERT_TRUE(out.error);
    // Without the path, only scheme, host and port are left, which is how the message names the
    // origin.
    const QString origin = QUrl(location).adjusted(QUrl::RemovePath).toDisplayString();
    EXPECT_EQ(out.error->text(),
              "Хаб переадресовує запит на іншу адресу (" + origin + "), туди Nork його не надсилає");
    // For the localhost case a followed redirect would come back here and raise the count to 2;
    // for the other two it would show in the log of `elsewhere`, read after the loop.
    EXPECT_EQ(stub.requests().size(), 1);
  }
  settle();
  EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST_F(HubRedirect, ARedirectToARedirectEndsTheCall) {
  stub.onceOn("/api/nork_meeting", redirect(307, "/api/moved"));
  stub.on("/api/moved", redirect(308, "/api/nork_meeting"));
  // The first redirect is followed and the second ends the call although it stays on the same
  // origin, so the hub sees two requests.
  const HubOutcome out = callHub("nork_meeting", {{"id", 1}});
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->text(), "Хаб переадресовує запит по колу");
  settle();
  EXPECT_EQ(stub.requests().size(), 2);
}

// The redirected address gets the resends a lost connection allows, and a
// new task still gets no resend at all.
TEST_F(HubRedirect, LossesAfterARedirectFollowTheResendRule) {
  // One request goes to the first address and three to the second: dropped, dropped, answered. The
  // send that was redirected does not use up any of the three.
  stub.onceOn("/api/nork_meeting", redirect(307, "/api/moved"));
  stub.onceOn("/api/moved", HubReply::drop());
  stub.onceOn("/api/moved", HubReply::drop());
  stub.on("/api/moved", HubReply::json(QJsonObject{{"ok", true}}));
  const HubOutcome ok = callHub("nork_meeting", {{"id", 1}});
  ASSERT_FALSE(ok.error) << ok.errorText();
  EXPECT_EQ(stub.requestsTo("/api/moved").size(), 3);

  stub.clearRequests();
  stub.clearScript();
  stub.onceOn("/api/nork_task_new", redirect(308, "/api/moved"));
  // Every send to the new address would be dropped. The single request there shows that the rule
  // goes by the action called and not by the path it was redirected to.
  stub.on("/api/moved", HubReply::drop());
  const HubOutcome lost = callHub("nork_task_new", {{"name", "Задача"}});
  ASSERT_TRUE(lost.error);
  EXPECT_EQ(lost.error->text(), "Звʼязок із Хабом обірвався");
  settle();
  EXPECT_EQ(stub.requestsTo("/api/nork_task_new").size(), 1);
  EXPECT_EQ(stub.requestsTo("/api/moved").size(), 1);
}

}  // namespace
}  // namespace nork::test
