#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/defaults.h"
#include "core/globals.h"
#include "next_run.h"
#include "temp_home.h"

namespace {

TEST(Defaults, KeepTypesAcrossProcessesAndLiveInTheConfigFolder) {
  nork::test::TempHome home;
  {
    auto d = nork::openDefaults();
    d->setValue("workspace", "kalyn");
    d->setValue("livePanel.dockWidth", 380);
    d->setValue("ratio", 0.5);
    d->setValue("sideHidden", true);
    d->setValue("number as text", "5");
    d->setValue("flipped", QStringList{"a.txt"});
    d->setValue("wsNames", QVariantMap{{"stev", "Степ"}});
  }
  const QString path = home.file(".config/nork/defaults.json");
  ASSERT_EQ(nork::defaultsPath(), path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QJsonObject stored = QJsonDocument::fromJson(f.readAll()).object();
  EXPECT_TRUE(stored.value("livePanel.dockWidth").isDouble());
  EXPECT_TRUE(stored.value("number as text").isString());
  EXPECT_TRUE(stored.value("sideHidden").isBool());
  EXPECT_TRUE(stored.value("flipped").isArray());

  // Read back as another run would, the file parsed afresh.
  nork::test::NextRun next;
  QSettings fresh(nork::defaultsPath(), nork::jsonSettingsFormat());
  EXPECT_EQ(fresh.value("workspace").typeId(), QMetaType::QString);
  EXPECT_EQ(fresh.value("livePanel.dockWidth").toInt(), 380);
  EXPECT_NE(fresh.value("livePanel.dockWidth").typeId(), QMetaType::QString);
  EXPECT_DOUBLE_EQ(fresh.value("ratio").toDouble(), 0.5);
  EXPECT_EQ(fresh.value("sideHidden").typeId(), QMetaType::Bool);
  EXPECT_EQ(fresh.value("number as text").typeId(), QMetaType::QString);
  EXPECT_EQ(fresh.value("flipped").toStringList(), QStringList{"a.txt"});
  EXPECT_EQ(fresh.value("wsNames").toMap().value("stev").toString(), "Степ");
  EXPECT_FALSE(fresh.contains("seen"));
}

TEST(Defaults, UnreadableFileReadsAsEmpty) {
  nork::test::TempHome home;
  home.write(".config/nork/defaults.json", "{not json");
  EXPECT_FALSE(nork::openDefaults()->contains("workspace"));
}

TEST(Defaults, StartInputTakesSavedWorkspaceOnlyAsText) {
  nork::test::TempHome home;
  nork::openDefaults()->setValue("workspace", "kalyn");
  auto in = nork::startInputFromSystem();
  EXPECT_EQ(in.savedWorkspace, QString("kalyn"));
  EXPECT_EQ(in.realHome, home.path());
  EXPECT_EQ(in.env.value("NORK_HOME"), home.path());
  EXPECT_FALSE(in.savedRemoteHub.has_value());

  nork::openDefaults()->setValue("workspace", 7);
  EXPECT_FALSE(nork::startInputFromSystem().savedWorkspace.has_value());
}

}  // namespace
