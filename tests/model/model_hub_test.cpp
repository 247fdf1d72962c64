/*
 * Checks the model's contact with the hub and the files that record what was sent there. A local
 * stub plays the hub, so each test can choose the answer and count the requests. The globals carry
 * the stub's address and must be installed before the model is made; the store tests then read the
 * files back from disk.
 */
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>

#include "bounded_wait.h"
#include "core/stored_files.h"
#include "hub_stub.h"
#include "model/model.h"
#include "temp_home.h"

namespace {

using nork::test::HubReply;

// The environment is passed in as data, so the process's own variables aren't touched.
void installWithHub(const nork::test::TempHome& home, const QString& hubBase) {
  nork::StartInput in;
  in.env = {{"NORK_HOME", home.path()}, {"NORK_WORKSPACE", "kalyn"}, {"NORK_HUB", hubBase}};
  in.realHome = home.path();
  nork::installGlobals(nork::computeGlobals(in));
}

TEST(ModelHub, PingSetsOnlineAndSeenOnlyOnAnAnswer) {
  nork::test::TempHome home;
  nork::test::HubStub stub;
  installWithHub(home, stub.apiBase());
  // This file is the login. The next test leaves it out, and then no request is sent.
  home.write("whisper/kalyn/nork.secret", "s3cret");
  nork::Model m;
  EXPECT_FALSE(m.hubOnline().has_value());

  stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  nork::test::waitDone(m.pingHub());
  EXPECT_EQ(m.hubOnline(), true);
  ASSERT_TRUE(m.hubSeen().has_value());
  const QDateTime seen = *m.hubSeen();
  ASSERT_EQ(stub.requestsTo("/api/nork_meta").size(), 1);
  EXPECT_EQ(stub.requestsTo("/api/nork_meta").first().json(), QJsonObject{});

  stub.on("/api/nork_meta", HubReply::error("зламано", 500));
  nork::test::waitDone(m.pingHub());
  EXPECT_EQ(m.hubOnline(), false);
  // A failed ping turns online to false but keeps the time of the last good answer.
  EXPECT_EQ(m.hubSeen(), seen);
}

TEST(ModelHub, PingWithoutLoginSendsNothing) {
  nork::test::TempHome home;
  nork::test::HubStub stub;
  installWithHub(home, stub.apiBase());
  stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  nork::Model m;
  nork::test::waitDone(m.pingHub());
  // Without a login the state becomes false, not unset as it was before the first ping.
  EXPECT_EQ(m.hubOnline(), false);
  EXPECT_FALSE(m.hubSeen().has_value());
  EXPECT_TRUE(stub.requests().isEmpty());
}

TEST(ModelHub, MarkSyncedKeepsOneEntryPerFileNameAndSavesTheWholeMap) {
  nork::test::TempHome home;
  home.installGlobals("kalyn");
  nork::Model m;
  const QString a = nork::globals().folder + "/a.txt";
  const QString b = nork::globals().folder + "/b.txt";
  // Whole seconds in UTC, so the time compares equal after being written and read back.
  const QDateTime at = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
  m.markSynced(a, {1, "А", "2025-03-07", at, {}, {}, {}});
  m.markSynced(b, {2, "Б", "", at, QString("Нарада"), {}, {}});
  // The second call for a.txt replaces its entry, so the id goes from 1 to 3 while b.txt stays.
  m.markSynced(a, {3, "А2", "2025-03-08", at, {}, QString("u1"), QString("a.m4a")});

  const auto stored = nork::decodeSyncMap(*nork::readBytes(nork::globals().syncFile));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->keys(), QStringList({"a.txt", "b.txt"}));
  EXPECT_EQ(stored->value("a.txt").id, 3);
  EXPECT_EQ(stored->value("a.txt").audio, QString("a.m4a"));
  EXPECT_FALSE(nork::readText(nork::globals().syncFile)->contains("\"kind\":null"));
  EXPECT_EQ(*stored, m.synced());
}

TEST(ModelHub, AnUndecodableStoreIsKeptAsideBeforeItIsReplaced) {
  nork::test::TempHome home;
  home.installGlobals("kalyn");
  // This is valid JSON but no complete entry, while the other file is broken JSON. Both must be
  // treated alike.
  home.write("whisper/kalyn/sync.json", R"({"a.txt":{"id":1}})");
  home.write("whisper/kalyn/pushed.json", "[");
  nork::Model m;
  EXPECT_TRUE(m.synced().isEmpty());
  m.markSynced(nork::globals().folder + "/b.txt", {2, "Б", "", QDateTime::currentDateTimeUtc(), {}, {}, {}});
  m.pushed.insert("b", {{"title", "Б"}});
  m.savePushed();
  // Sorted by name, so the pushed file comes before the sync file.
  const QStringList aside = QDir(nork::globals().dataRoot).entryList({"*.broken-*"}, QDir::Files, QDir::Name);
  ASSERT_EQ(aside.size(), 2);
  EXPECT_TRUE(aside[0].startsWith("pushed.json.broken-"));
  EXPECT_TRUE(aside[1].startsWith("sync.json.broken-"));
  EXPECT_EQ(nork::decodePushed(*nork::readBytes(nork::globals().pushedFile))->value("b").value("title"), "Б");
}

}  // namespace
