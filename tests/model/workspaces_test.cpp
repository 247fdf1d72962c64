#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/defaults.h"
#include "core/dialogs.h"
#include "core/globals.h"
#include "model/model.h"
#include "scoped_env.h"
#include "scripted_dialogs.h"
#include "standin.h"
#include "temp_home.h"

namespace nork {
namespace {

class Workspaces : public ::testing::Test {
 protected:
  void SetUp() override { home.installGlobals("kalyn"); }
  // A pending AI job of each kind that stops a switch without asking.
  void makeBusy(Model& m) {
    m.asking.update([](TextSet& s) { s.insert("/chat/a.txt"); });
  }

  test::TempHome home;
};

TEST_F(Workspaces, Names) {
  openDefaults()->setValue("wsNames", QVariantMap{{"kalyn", "Контора"}});
  Model m;
  EXPECT_EQ(m.wsName("kalyn"), "Контора");
  EXPECT_EQ(m.wsName("stev"), "СТЕПОВИР");
  EXPECT_EQ(m.wsName("nowhere"), "");
}

TEST_F(Workspaces, RenameAsksWithTheCurrentNameAndIgnoresBlankAnswers) {
  Model m;
  test::ScriptedDialogs asks;
  for (const std::optional<QString>& blank : {std::optional<QString>(), std::optional<QString>("  \n ")}) {
    asks.names = {blank};
    m.renameWorkspace("kalyn");
    EXPECT_TRUE(m.wsNames().isEmpty());
    EXPECT_FALSE(openDefaults()->contains("wsNames"));
  }
  ASSERT_EQ(asks.namesAsked.size(), 2);
  EXPECT_EQ(asks.namesAsked.value(0), qMakePair(QString("Назва робочої області"), m.wsName("kalyn")));

  asks.names = {QString("  Контора ")};
  m.renameWorkspace("kalyn");
  EXPECT_EQ(m.wsName("kalyn"), "Контора");
  EXPECT_EQ(openDefaults()->value("wsNames").toMap(), QVariantMap({{"kalyn", "Контора"}}));
  m.renameWorkspace("kalyn");
  EXPECT_EQ(asks.namesAsked.last().second, "Контора");
}

TEST_F(Workspaces, SwitchGuards) {
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 1;  // "Скасувати"
  Model m;
  int quits = 0;
  m.quitApp = [&] { ++quits; };
  m.relaunchTarget = home.file("never-started");

  makeBusy(m);
  m.switchTo("kalyn");  // the running one: not even the question
  EXPECT_TRUE(alerts.alerts.isEmpty());

  m.switchTo("stev");  // AI work runs and the user keeps it
  ASSERT_EQ(alerts.alerts.size(), 1);
  EXPECT_EQ(alerts.alerts[0].message, "Nork AI ще працює");
  EXPECT_EQ(alerts.alerts[0].info, "Перемикання перерве цю роботу, її доведеться запустити ще раз.");
  EXPECT_EQ(alerts.alerts[0].buttons, QStringList({"Перемкнути", "Скасувати"}));
  EXPECT_FALSE(openDefaults()->contains("workspace"));
  EXPECT_EQ(m.importError(), "");

  // A recording, or the joining of its chunks, is never interrupted.
  m.recorder->started.set(QDateTime::currentDateTime());
  m.switchTo("stev");
  EXPECT_EQ(m.importError(), "Під час запису область не перемикається");
  m.recorder->started.set(std::nullopt);
  m.recorder->joining.set(true);
  m.importError.set("");
  m.switchTo("stev");
  EXPECT_EQ(m.importError(), "Під час запису область не перемикається");

  EXPECT_EQ(alerts.alerts.size(), 1);
  EXPECT_FALSE(openDefaults()->contains("workspace"));
  EXPECT_EQ(quits, 0);
}

// The switch saves the choice, starts this program anew after the delay with
// neither override in its environment, and quits through the guarded path.
TEST_F(Workspaces, SwitchRelaunchesWithoutTheOverrides) {
  test::ScopedEnv workspace("NORK_WORKSPACE", "kalyn");
  test::ScopedEnv hub("NORK_HUB", "http://127.0.0.1:9/");
  // The path is handed over as an argument, never as script text.
  auto program = test::StandIn::install(home.file("odd \"$(touch pwned)\"; dir/nork"),
                                        {QJsonObject{{"readStdin", false}}});
  test::ScriptedDialogs alerts;
  alerts.alertAnswer = 0;  // "Перемкнути"
  Model m;
  makeBusy(m);
  int quits = 0;
  m.quitApp = [&] { ++quits; };
  m.relaunchTarget = program.path();

  QElapsedTimer clock;
  clock.start();
  m.switchTo("stev");
  EXPECT_EQ(quits, 1);
  EXPECT_EQ(alerts.alerts.size(), 1);
  EXPECT_EQ(m.importError(), "");
  EXPECT_EQ(openDefaults()->value("workspace").toString(), "stev");
  QFile saved(defaultsPath());  // on disk before the new instance reads it
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(QJsonDocument::fromJson(saved.readAll())["workspace"].toString(), "stev");

  ASSERT_TRUE(program.waitForCalls(1, 5000));
  EXPECT_GE(clock.elapsed(), 650);
  const auto call = program.calls().first();
  EXPECT_EQ(call.argv0, program.path());
  EXPECT_TRUE(call.argv.isEmpty());
  EXPECT_FALSE(call.env.contains("NORK_WORKSPACE"));
  EXPECT_FALSE(call.env.contains("NORK_HUB"));
  EXPECT_EQ(call.env.value("NORK_HOME"), home.path());
  EXPECT_EQ(call.env.value("NORK_QUITTING_LOCK"), globals().dataRoot + "/nork.lock");
  EXPECT_FALSE(QFile::exists(home.file("pwned")));
  EXPECT_FALSE(QFile::exists(QDir::current().filePath("pwned")));
}

}  // namespace
}  // namespace nork
