/*
 * Exercises the JSON settings store from its file up to the typed settings read from it. Each test
 * works in a temporary home, so values go through a real defaults.json there. The store is reached
 * in three ways that must agree: openDefaults, a QSettings opened directly on the path, and the
 * settings objects, whose value() falls back to a default while stored() tells whether a usable
 * value is there at all.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>
#include <vector>

#include "core/defaults.h"
#include "core/globals.h"
#include "core/settings.h"
#include "next_run.h"
#include "temp_home.h"

namespace {

TEST(Defaults, KeepTypesAcrossProcessesAndLiveInTheConfigFolder) {
  nork::test::TempHome home;
  {
    // The handle goes out of scope before the file is parsed raw below, so the values have to be
    // on disk by then.
    auto d = nork::openDefaults();
    d->setValue("workspace", "kalyn");
    d->setValue("livePanel.dockWidth", 380);
    d->setValue("ratio", 0.5);
    d->setValue("sideHidden", true);
    // Text that looks like a number must stay text; a format that guessed types from the
    // characters would bring it back as 5.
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
  // toInt() above would also accept the text "380", so the type is checked apart from the value.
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

  // The number is not turned into the text "7": a saved workspace of another type counts as none.
  nork::openDefaults()->setValue("workspace", 7);
  EXPECT_FALSE(nork::startInputFromSystem().savedWorkspace.has_value());
}

// Settings are read from one copy in memory, yet every write shows: one of
// this process at once, in its own type; one of another program (which
// rewrites the file) within about a second.
TEST(Defaults, ReadsFollowThisProcessAtOnceAndOthersSoon) {
  nork::test::TempHome home;
  // Nothing is stored yet in the new home, so this is the default.
  EXPECT_EQ(nork::settings::calScope.value(), "month");
  nork::settings::calScope.set("week");
  EXPECT_EQ(nork::settings::calScope.value(), "week");
  nork::openDefaults()->setValue("partMinutes", 3);
  EXPECT_EQ(nork::settings::partMinutes.value(), 3);
  {
    // Closing the block destroys this second QSettings, which writes out its pending changes.
    QSettings other(nork::defaultsPath(), nork::jsonSettingsFormat());
    other.setValue("sideHidden", true);
  }
  EXPECT_EQ(nork::settings::sideHidden.stored(), true);

  // Another program's copy, written beside and moved over the file.
  const QByteArray theirs =
      R"({"calScope": "day", "partMinutes": 5, "flipped": ["б.txt", "а.txt"], "workspace": 7})";
  home.write(".config/nork/defaults.json.new", theirs);
  // QFile::rename refuses a name that is taken, so the old file has to go first.
  ASSERT_TRUE(QFile::remove(nork::defaultsPath()));
  ASSERT_TRUE(QFile::rename(nork::defaultsPath() + ".new", nork::defaultsPath()));
  // Polls because another program's change is noticed only after a delay. Once this value shows,
  // the new copy has been taken in, and the checks below need no wait of their own.
  EXPECT_TRUE(QTest::qWaitFor([] { return nork::settings::calScope.value() == "day"; }, 5000));
  EXPECT_EQ(nork::settings::partMinutes.value(), 5);
  // The file lists б before а; the set compares equal all the same.
  EXPECT_EQ(nork::settings::flipped.value(), nork::TextSet({"а.txt", "б.txt"}));
  EXPECT_FALSE(nork::settings::workspace.stored().has_value()) << "a number is no workspace";
  EXPECT_FALSE(nork::settings::sideHidden.stored().has_value()) << "gone with their copy";

  // The same file edited in place.
  home.write(".config/nork/defaults.json", R"({"calScope": "dey"})");
  EXPECT_TRUE(QTest::qWaitFor([] { return nork::settings::calScope.value() == "dey"; }, 5000));
}

// Readers on other threads while the main thread writes: each read is one of
// the values written, never a torn or empty store.
TEST(Defaults, ReadersOnSeveralThreadsSeeWholeValues) {
  nork::test::TempHome home;
  // Stored before the readers start: a read ahead of the first write would give the default, not
  // one of the w texts they check for.
  nork::settings::taskGroup.set("w0");
  std::atomic<bool> done = false;
  std::atomic<int> wrong = 0;
  std::vector<std::unique_ptr<QThread>> readers;
  for (int i = 0; i < 3; ++i) {
    readers.emplace_back(QThread::create([&] {
      while (!done)
        if (!nork::settings::taskGroup.value().startsWith('w')) ++wrong;
    }));
    readers.back()->start();
  }
  for (int i = 1; i <= 40; ++i) nork::settings::taskGroup.set("w" + QString::number(i));
  done = true;
  // The threads use done and wrong by reference, and a QThread must not be destroyed while it
  // runs, so each is waited for before the counter is judged and the locals go.
  for (auto& t : readers) t->wait();
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(nork::settings::taskGroup.value(), "w40");
}

}  // namespace
