// Every feature that talks to the hub goes to the one the user set in the
// settings file: the login, the quick task, the screenshot's upload and links,
// and the update check. No test switch names another hub here.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroTask>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QNetworkAccessManager>

#include "bounded_wait.h"
#include "core/globals.h"
#include "core/settings.h"
#include "hub_stub.h"
#include "net/hub_auth.h"
#include "net/hub_login.h"
#include "png_bytes.h"
#include "quicktask/task_hub.h"
#include "scoped_env.h"
#include "screenshot/shot_destinations.h"
#include "scripted_dialogs.h"
#include "temp_home.h"
#include "updater/updater.h"

namespace nork::test {
namespace {

class HubAddress : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(hub.isListening()); }

  // The globals as a launch computes them, with `apiBase` in the settings file.
  void setHub(const QString& apiBase) {
    settings::kalynHub.set(apiBase);
    installGlobals(computeGlobals(startInputFromSystem()));
    home.write("whisper/kalyn/auth.json", R"({"token":"tok — 7","name":"Олена Коваль-Бойко"})");
  }

  TempHome home;
  ScopedEnv workspace{"NORK_WORKSPACE", "kalyn"};
  ScopedEnv noManifest{"NORK_TEST_UPDATE_MANIFEST", QByteArray()};
  ScopedEnv noShotHub{"NORK_TEST_SHOT_HUB", QByteArray()};
  HubStub hub;
  ScriptedDialogs dialogs;
  QNetworkAccessManager network;
};

TEST_F(HubAddress, EveryFeatureReachesTheHubOfTheSetting) {
  setHub(hub.apiBase());
  ASSERT_EQ(globals().hubBase, hub.apiBase());

  hub.on("/api/nork_login", HubReply::json(QJsonObject{{"token", "tok — 8"}, {"name", "Олена"}}));
  const auto logIn = [](QString login, QString password) -> QCoro::Task<bool> {
    const Result<QString> outcome = co_await sendLogin(login, password);
    co_return outcome.ok();
  };
  EXPECT_TRUE(test::waitDone(logIn("олена", "пароль з пробілом")));
  EXPECT_EQ(hub.requestsTo("/api/nork_login").size(), 1);

  hub.on("/api/nork_chat", HubReply::json(QJsonObject{{"items", QJsonArray{}}}));
  const QJsonObject chat = test::waitDone(taskChat(network, QJsonObject{{"op", "list"}}, {}, {}));
  EXPECT_FALSE(chat.contains("error")) << chat.value("error").toString().toStdString();
  ASSERT_EQ(hub.requestsTo("/api/nork_chat").size(), 1);
  EXPECT_EQ(taskPageUrl(), QUrl(hub.base() + "/nork-chat.html"));

  hub.on("/api/nork_shot", HubReply::json(QJsonObject{{"path", "/p/Скрін наради — 1.png"}}));
  QImage picture(40, 30, QImage::Format_ARGB32);
  picture.fill(Qt::darkCyan);
  test::waitDone(upload(picture, pngBytesOf(picture)));
  EXPECT_EQ(hub.requestsTo("/api/nork_shot").size(), 1);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), hub.base() + "/p/Скрін наради — 1.png");

  const QString manifest = "/download/Nork-Mac.json";
  hub.on(manifest, HubReply::json(QJsonObject{{"version", "999.0"}, {"sha256", QString(64, u'a')}}));
  Updater updater(nullptr);
  EXPECT_TRUE(test::waitDone(updater.check()));
  EXPECT_EQ(hub.requestsTo(manifest).size(), 1);
  EXPECT_EQ(updater.latest(), "999.0");
}

// The quick task sends a token or a password: never in the clear to another
// machine, whatever address the user typed.
TEST_F(HubAddress, APlainAddressOnAnotherHostGetsNoTokenOrPassword) {
  setHub("http://hub.example/api/");
  const QJsonObject chat = test::waitDone(taskChat(network, QJsonObject{{"op", "list"}}, {}, {}));
  EXPECT_EQ(chat.value("error").toString(), insecureHubText());
  const QJsonObject login = test::waitDone(taskLogin(network, "олена", "пароль"));
  EXPECT_EQ(login.value("error").toString(), insecureHubText());
}

}  // namespace
}  // namespace nork::test
