// The automatic sync cycle against a hub stand-in that keeps meetings and
// tasks: what it pushes, pulls and removes, what it never does on a hub
// glitch, and the planned meetings.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QUuid>

#include "bounded_wait.h"
#include "core/json_codec.h"
#include "core/stored_files.h"
#include "hub/hub_client.h"
#include "hub/meeting_sync.h"
#include "hub/sync_cycle.h"
#include "hub_meetings.h"
#include "library/meeting_files.h"
#include "log_capture.h"
#include "model_fixture.h"
#include "result_checks.h"
#include "tasks/item_queries.h"

namespace nork::test {
namespace {

QString stemAt(int i) {
  return QStringLiteral("2025-03-0%1 10-00 — Нарада").arg(i);
}

class SyncCycle : public ModelFixture {
 protected:
  explicit SyncCycle(const QString& workspace = "kalyn") : ModelFixture(workspace) {}

  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    hubBase_ = stub.apiBase();
    ModelFixture::SetUp();
    put(g().hubSecret, "secret\n");
    hub.setPeople(QJsonArray{QJsonObject{{"id", 7}, {"name", "Оля"}}});
    limits_ = hubLimits();
  }
  void TearDown() override {
    ModelFixture::TearDown();
    setHubLimits(limits_);
  }

  void cycle() { test::waitDone(m->autoSync()); }
  int sent(const QString& action) const { return stub.requestsTo("/api/" + action).size(); }

  // A meeting linked to a new hub meeting made from it, its files older than the link.
  QString linked(const QString& stem) {
    const QString t = transcriber.transcript(stem, "текст\n", 600);
    const qint64 id = hub.add({{"day", stem.left(10)}, {"key", stem}, {"title", "Нарада"}});
    m->markSynced(t, SyncInfo{id,
                              "Нарада",
                              stem.left(10),
                              QDateTime::currentDateTimeUtc(),
                              {},
                              hub.meeting(id).value("updated").toString(),
                              {}});
    return t;
  }

  QString box(const QString& stem) const { return g().trashDir + "/" + stem; }

  static QJsonObject listingOf(const QJsonArray& meetings, const QJsonArray& people) {
    return {{"meetings", meetings}, {"people", people}};
  }

  HubStub stub;
  HubMeetings hub{stub};
  HubLimits limits_;
};

TEST_F(SyncCycle, FiveUnlinkedMeetingsArePushedThreeThenTwoAndThenLeftAlone) {
  for (int i = 1; i <= 5; ++i) transcriber.transcript(stemAt(i));
  m->reload();
  ASSERT_EQ(m->items().size(), 5);

  cycle();
  EXPECT_EQ(sent("nork_record"), 3);
  EXPECT_EQ(m->synced().size(), 3);
  EXPECT_FALSE(m->autoBusy);

  cycle();
  EXPECT_EQ(sent("nork_record"), 5);
  EXPECT_EQ(hub.ids().size(), 5);
  EXPECT_EQ(m->synced().size(), 5);

  // Nothing changed on either side: no push, and no pull of meetings that
  // have no audio on the hub.
  stub.clearRequests();
  cycle();
  EXPECT_EQ(sent("nork_meetings"), 1);
  EXPECT_EQ(sent("nork_meeting"), 0);
  EXPECT_EQ(sent("nork_meeting_get"), 0);
  EXPECT_EQ(loadSyncMap(g().syncFile), m->synced());
}

TEST_F(SyncCycle, AFileCountsAsChangedOnlyMoreThanFiveSecondsAfterTheLink) {
  const QString stem = stemAt(1);
  const QString t = transcriber.transcript(stem, "текст\n", 3600);
  const QDateTime at = QDateTime::currentDateTime().addSecs(-600);
  const SyncInfo link{1, "", "", at, {}, {}, {}};
  struct Case {
    QString file;
    qint64 after;
    bool changed;
  };
  const Case cases[] = {
      {t, 4, false},
      {t, 6, true},
      {g().manualDir + "/" + stem + ".txt", 6, true},
      {descFile(t, Kind::Problems), 4, false},
      {descFile(t, Kind::Problems), 6, true},
      {g().tasksDir + "/" + stem + ".json", 6, true},
      {g().chatsDir + "/" + stem + ".json", 60, false},  // not one of the meeting's synced texts
  };
  for (const Case& c : cases) {
    Transcriber::age_(t, 3600);
    put(c.file, "x");
    QFile f(c.file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(at.addSecs(c.after), QFileDevice::FileModificationTime));
    f.close();
    EXPECT_EQ(m->hasChanges(t, link), c.changed) << c.file.toStdString() << " +" << c.after;
    if (c.file != t) QFile::remove(c.file);
  }

  // The items file is a synced text only where the cycle sends tasks.
  const QString items = g().tasksDir + "/" + stem + ".json";
  Transcriber::age_(t, 3600);
  put(items, "[]");
  EXPECT_TRUE(modifiedAfter(changeFiles(t, true), at));
  EXPECT_FALSE(modifiedAfter(changeFiles(t, false), at));
}

TEST_F(SyncCycle, ALocallyEditedLinkedMeetingIsPushed) {
  const QString t = linked(stemAt(1));
  m->reload();
  cycle();
  EXPECT_EQ(sent("nork_meeting"), 0);

  put(t, "нове\n");
  Transcriber::age_(t, -10);  // 10 s after the link
  cycle();
  EXPECT_EQ(sent("nork_record"), 0);
  ASSERT_EQ(sent("nork_meeting"), 1);
  EXPECT_EQ(hub.meeting(m->synced().value(stemAt(1) + ".txt").id).value("transcript"), "нове");
}

TEST_F(SyncCycle, AMeetingMissingFromOneListingButPresentInTheNextStays) {
  const QString t = linked(stemAt(1));
  const qint64 id = m->synced().value(stemAt(1) + ".txt").id;
  m->reload();
  stub.onceOn("/api/nork_meetings",
              HubReply::json(listingOf(QJsonArray{QJsonObject{{"id", 999}, {"day", "2025-01-01"}}},
                                       QJsonArray{QJsonObject{{"id", 7}, {"name", "Оля"}}})));
  cycle();
  EXPECT_EQ(sent("nork_meetings"), 2);
  EXPECT_TRUE(QFileInfo::exists(t));
  EXPECT_EQ(m->synced().value(stemAt(1) + ".txt").id, id);
  EXPECT_FALSE(QFileInfo::exists(box(stemAt(1))));
}

// A hub glitch answering with no meetings, or a confirmation without people,
// must never send the library to the quarantine.
TEST_F(SyncCycle, OnlyAConfirmedListingWithMeetingsAndPeopleRemovesAnything) {
  const QJsonArray people{QJsonObject{{"id", 7}, {"name", "Оля"}}};
  const QJsonArray other{QJsonObject{{"id", 999}, {"day", "2025-01-01"}}};
  struct Case {
    const char* what;
    std::optional<QJsonObject> first, second;  // none: the stand-in's own listing
    bool removed;
    int listings;
  };
  const Case cases[] = {
      {"no meetings at all", listingOf({}, people), std::nullopt, false, 1},
      {"confirmation without meetings", listingOf(other, people), listingOf({}, people), false, 2},
      {"confirmation without people", listingOf(other, people), listingOf(other, {}), false, 2},
      {"confirmed", listingOf(other, people), listingOf(other, people), true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    stub.clearRequests();
    const QString stem = stemAt(1);
    const QString t = m->synced().contains(stem + ".txt") ? this->t(stem) : linked(stem);
    m->reload();
    if (c.first) stub.onceOn("/api/nork_meetings", HubReply::json(*c.first));
    if (c.second) stub.onceOn("/api/nork_meetings", HubReply::json(*c.second));
    cycle();
    EXPECT_EQ(sent("nork_meetings"), c.listings);
    EXPECT_EQ(QFileInfo::exists(t), !c.removed);
    EXPECT_EQ(m->synced().contains(stem + ".txt"), !c.removed);
    EXPECT_EQ(QFileInfo::exists(box(stem) + "/doc/" + stem + ".txt"), c.removed);
    EXPECT_EQ(m->items().contains(t), !c.removed);
  }
}

// A listing cut short, twice in a row, is no word on deletions: one that lacks
// more than half of the linked meetings counts as failed, while one meeting
// really deleted on the hub still goes.
TEST_F(SyncCycle, ACutShortListingSeenTwiceQuarantinesNothing) {
  QStringList ts;
  for (int i = 1; i <= 5; ++i) ts << linked(stemAt(i));
  m->reload();
  const SyncMap before = m->synced();
  QJsonArray shown;
  for (const QString& stem : {stemAt(1), stemAt(2)})
    shown.append(hub.meeting(before.value(stem + ".txt").id));
  const QJsonObject cut = listingOf(shown, QJsonArray{QJsonObject{{"id", 7}, {"name", "Оля"}}});
  stub.onceOn("/api/nork_meetings", HubReply::json(cut));
  stub.onceOn("/api/nork_meetings", HubReply::json(cut));

  cycle();
  cycle();
  EXPECT_EQ(sent("nork_meetings"), 2) << "a failed listing ends the cycle";
  for (const QString& t : ts) EXPECT_TRUE(QFileInfo::exists(t)) << t.toStdString();
  EXPECT_EQ(m->synced(), before);
  EXPECT_FALSE(QFileInfo::exists(box(stemAt(3))));

  hub.remove(before.value(stemAt(3) + ".txt").id);
  cycle();
  EXPECT_FALSE(QFileInfo::exists(ts[2]));
  EXPECT_TRUE(QFileInfo::exists(box(stemAt(3))));
  EXPECT_EQ(m->synced().size(), 4);
}

// A hub meeting whose key names no local file is never pulled, so it is never
// found gone and sent to the quarantine either; it is said once per run.
TEST_F(SyncCycle, AHubMeetingWithAnUnsafeKeyIsLeftOutAndSaidOnce) {
  const LogCapture log("nork.hub");
  const qint64 up = hub.add({{"day", "2025-03-01"}, {"key", "../вгору"}, {"title", "Нарада"}});
  const qint64 feed = hub.add({{"day", "2025-03-02"}, {"key", "рядок\nдругий"}, {"title", "Нарада"}});
  const qint64 fine = hub.add({{"day", "2025-03-03"}, {"key", stemAt(3)}, {"title", "Нарада"}});

  for (int i = 0; i < 3; ++i) cycle();
  EXPECT_EQ(sent("nork_meeting_get"), 1);
  EXPECT_EQ(m->synced().keys(), QStringList{stemAt(3) + ".txt"});
  EXPECT_EQ(m->synced().value(stemAt(3) + ".txt").id, fine);
  EXPECT_FALSE(QFileInfo::exists(g().trashDir));
  EXPECT_EQ(log.linesWith("left out").size(), 2) << log.lines().join('\n').toStdString();
  EXPECT_EQ(log.linesWith(QString("meeting %1 left out").arg(up)).size(), 1);
  EXPECT_EQ(log.linesWith(QString("meeting %1 left out").arg(feed)).size(), 1);
}

TEST_F(SyncCycle, AMeetingDeletedOnTheHubLeavesTheScreenAndGoesToTheQuarantine) {
  const QString t = linked(stemAt(1));
  const QString kept = linked(stemAt(2));
  const qint64 id = m->synced().value(stemAt(1) + ".txt").id;
  m->reload();
  m->selected.set(t);
  m->card.set(CardRef{t, "task-1"});
  hub.remove(id);

  cycle();
  EXPECT_NE(m->selected(), std::optional<QString>(t));
  EXPECT_EQ(m->card(), std::nullopt);
  EXPECT_FALSE(QFileInfo::exists(t));
  EXPECT_TRUE(QFileInfo::exists(box(stemAt(1))));
  EXPECT_EQ(loadSyncMap(g().syncFile).keys(), QStringList{stemAt(2) + ".txt"});
  EXPECT_TRUE(QFileInfo::exists(kept));
  EXPECT_EQ(m->items(), QStringList{kept});
}

TEST_F(SyncCycle, AMeetingThatCannotMoveKeepsItsLink) {
  const QString t = linked(stemAt(1));
  const qint64 id = m->synced().value(stemAt(1) + ".txt").id;
  m->reload();
  put(box(stemAt(1)), "a file where the box would be");
  hub.remove(id);

  cycle();
  EXPECT_TRUE(QFileInfo::exists(t));
  EXPECT_TRUE(m->synced().contains(stemAt(1) + ".txt"));
  // Kept linked, it is never filed on the hub again as a new meeting.
  cycle();
  EXPECT_EQ(sent("nork_record"), 0);
}

TEST_F(SyncCycle, AMeetingWhoseHubRecordNowBelongsToAnotherTranscriptIsRemoved) {
  const QString t = linked(stemAt(1));
  const qint64 id = m->synced().value(stemAt(1) + ".txt").id;
  m->reload();
  hub.edit(id, {{"key", stemAt(9)}});
  cycle();
  EXPECT_FALSE(QFileInfo::exists(t));
  EXPECT_FALSE(m->synced().contains(stemAt(1) + ".txt"));
}

// The hub made the meeting but its answer never came: the next cycle finds it
// by its key and sends the texts there instead of making a second one.
TEST_F(SyncCycle, AFirstPushWhoseAnswerWasLostMakesNoSecondHubMeeting) {
  HubLimits quick = hubLimits();
  quick.idleMs = 1000;
  quick.deadlineMs = 1500;
  setHubLimits(quick);
  const QString t = transcriber.transcript(stemAt(1), "текст\n");
  m->reload();
  hub.withholdAnswer("nork_record");

  cycle();
  ASSERT_EQ(hub.ids().size(), 1);
  EXPECT_FALSE(m->synced().contains(stemAt(1) + ".txt"));

  setHubLimits(limits_);
  cycle();
  EXPECT_EQ(sent("nork_record"), 1);
  ASSERT_EQ(hub.ids().size(), 1);
  const qint64 id = hub.ids().first();
  EXPECT_EQ(m->synced().value(stemAt(1) + ".txt").id, id);
  EXPECT_EQ(hub.meeting(id).value("transcript"), "текст");
  EXPECT_TRUE(QFileInfo::exists(t));
}

// The hub made the meeting and then the connection closed before its answer:
// the transport does not send "nork_record" again, and the next cycles keep
// one hub meeting under one link.
TEST_F(SyncCycle, ARecordWhoseConnectionDroppedAfterTheHubActedMakesOneMeetingAndOneLink) {
  transcriber.transcript(stemAt(1), "текст\n");
  m->reload();
  hub.dropAfterActing("nork_record");

  cycle();
  EXPECT_EQ(sent("nork_record"), 1);
  ASSERT_EQ(hub.ids().size(), 1);
  const qint64 id = hub.ids().first();

  for (int i = 0; i < 3; ++i) {
    cycle();
    EXPECT_EQ(hub.ids(), QList<qint64>{id});
    EXPECT_EQ(m->synced().value(stemAt(1) + ".txt").id, id);
  }
  EXPECT_EQ(sent("nork_record"), 1);
  EXPECT_EQ(hub.meeting(id).value("transcript"), "текст");
}

// The first push made the hub meeting but its texts were refused. Newer
// meetings then take the budget while a pull brings the hub meeting in: the
// meeting still counts as changed, so its texts follow once there is room.
TEST_F(SyncCycle, AMeetingStrandedAfterItsFirstPushReachesTheHubWithinTwoCycles) {
  transcriber.transcript(stemAt(1), "текст\n");
  m->reload();
  hub.failNext("nork_meeting");
  cycle();
  ASSERT_EQ(hub.ids().size(), 1);
  const qint64 id = hub.ids().first();
  ASSERT_EQ(m->synced().value(stemAt(1) + ".txt").id, id);
  ASSERT_FALSE(hub.meeting(id).contains("transcript"));

  for (int i = 2; i <= 4; ++i) transcriber.transcript(stemAt(i), "новіше\n");
  m->reload();
  stub.clearRequests();
  cycle();
  EXPECT_EQ(sent("nork_record"), 3);
  EXPECT_GE(sent("nork_meeting_get"), 1) << "the stranded meeting is pulled in between";
  EXPECT_FALSE(hub.meeting(id).contains("transcript")) << "the budget went to the newer meetings";

  cycle();
  EXPECT_EQ(hub.meeting(id).value("transcript"), "текст");
  EXPECT_EQ(hub.ids().size(), 4);
  EXPECT_FALSE(m->hasChanges(t(stemAt(1)), m->synced().value(stemAt(1) + ".txt")));
}

TEST_F(SyncCycle, OneBadLinkInSyncJsonLosesOnlyItself) {
  put(g().syncFile, R"({"a.txt":{"id":1,"title":"","day":"","at":0},)"
                    R"("b.txt":{"id":2,"title":"","day":""},)"
                    R"("../c.txt":{"id":3,"title":"","day":"","at":0}})");
  Model fresh;
  EXPECT_EQ(fresh.synced().keys(), QStringList{"a.txt"});
  // The broken file is kept aside before the first save replaces it.
  fresh.markSynced(t("d"), SyncInfo{4, "", "", QDateTime::currentDateTimeUtc(), {}, {}, {}});
  EXPECT_EQ(QDir(g().dataRoot).entryList({"sync.json.broken-*"}).size(), 1);
}

TEST_F(SyncCycle, OnlyClearTasksWithADayAreSentAndALostAnswerIsNotSentAgain) {
  const QString t = linked(stemAt(1));
  m->reload();
  auto task = [](const QString& title, const QString& who, const QString& due) {
    MeetItem item("task", true, title, "", who, due);
    return item;
  };
  MeetItem linkedTask = task("рядок є", "Оля", "10.03.2025");
  linkedTask.hubRow = 42;
  MeetItem question = task("питання", "Оля", "10.03.2025");
  question.kind = "question";
  ASSERT_OK(m->saveItems(
      t, {task("добра", "Оля", "10.03.2025"), task("хто?", "Оля (?)", "10.03.2025"),
          task("нікого", " ", "10.03.2025"), task("коли?", "Оля", "колись"), linkedTask, question}));
  Transcriber::age_(Model::itemsFile(t), 600);

  cycle();
  ASSERT_EQ(hub.tasks().size(), 1);
  EXPECT_EQ(hub.tasks().first().value("name"), "добра");
  EXPECT_EQ(hub.tasks().first().value("plan_end"), "2025-03-10");
  EXPECT_EQ(hub.tasks().first().value("sub"), "Задачі з нарад");

  // A new task whose row was made but whose answer was lost.
  HubLimits quick = hubLimits();
  quick.idleMs = 1000;
  quick.deadlineMs = 1500;
  setHubLimits(quick);
  QList<MeetItem> items = m->itemsOf(t);
  items << task("друга", "Оля", "11.03.2025");
  ASSERT_OK(m->saveItems(t, items));
  hub.withholdAnswer("nork_task_new");
  cycle();
  setHubLimits(limits_);
  cycle();
  EXPECT_EQ(sent("nork_task_new"), 2);
  EXPECT_EQ(hub.tasks().size(), 2);

  // One the hub refused is offered again.
  items = m->itemsOf(t);
  items << task("третя", "Оля", "12.03.2025");
  ASSERT_OK(m->saveItems(t, items));
  hub.failNext("nork_task_new");
  cycle();
  cycle();
  EXPECT_EQ(sent("nork_task_new"), 4);
  EXPECT_EQ(hub.tasks().size(), 3);
}

// The link remembers what the cycle compares: a hub whose record of a meeting
// leaves out its stamp, title or audio (or whose listing does) has the
// meeting pulled once, and again only when the listing changes.
TEST_F(SyncCycle, AMeetingWhoseRecordOrListingLacksItsStampIsPulledOnceAndThenOnlyOnAChange) {
  const QJsonArray people{QJsonObject{{"id", 7}, {"name", "Оля"}}};
  const struct {
    const char* what;
    QJsonObject listed;  // beside id and day
    QJsonObject record;  // beside the transcript
  } cases[] = {
      {"the record without updated, title and audio",
       {{"title", "Нарада з Олею"}, {"updated", "s1"}, {"audio", "запис — 1.m4a"}},
       {}},
      {"the record without updated and title",
       {{"title", "Нарада з Олею"}, {"updated", "s1"}},
       {{"kind", "Нарада"}}},
      {"the listing without updated",
       {{"title", "Нарада з Олею"}},
       {{"title", "Нарада з Олею"}, {"updated", "s1"}}},
      {"both alike", {{"updated", "s1"}, {"audio", "a.m4a"}}, {{"updated", "s1"}, {"audio", "a.m4a"}}},
  };
  QJsonArray listing;
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QJsonObject meeting = c.listed;
    meeting.insert("id", 500 + ++n);
    meeting.insert("day", QStringLiteral("2025-05-0%1").arg(n));
    listing.append(meeting);
    QJsonObject record = c.record;
    record.insert("transcript", "Текст із вебу");
    stub.on("/api/nork_meetings", HubReply::json(listingOf(listing, people)));
    stub.on("/api/nork_meeting_get", HubReply::json(QJsonObject{{"meeting", record}}));
    stub.clearRequests();
    for (int i = 0; i < 3; ++i) cycle();
    EXPECT_EQ(sent("nork_meeting_get"), 1);
    EXPECT_EQ(stub.requestsTo("/api/nork_meeting_get").value(0).json().value("id").toInt(), 500 + n);

    // A change on the hub is still seen.
    meeting.insert("updated", "s2");
    listing[listing.size() - 1] = meeting;
    if (record.contains("updated")) record.insert("updated", "s2");
    stub.on("/api/nork_meetings", HubReply::json(listingOf(listing, people)));
    stub.on("/api/nork_meeting_get", HubReply::json(QJsonObject{{"meeting", record}}));
    cycle();
    cycle();
    EXPECT_EQ(sent("nork_meeting_get"), 2);
  }
  EXPECT_EQ(m->synced().size(), n);
}

TEST_F(SyncCycle, AFailedListingEndsTheCycleAndAStartDuringACycleReturnsAtOnce) {
  transcriber.transcript(stemAt(1));
  m->reload();
  hub.failNext("nork_meetings");
  cycle();
  EXPECT_FALSE(m->autoBusy);
  EXPECT_EQ(sent("nork_record"), 0);

  m->autoBusy = true;
  cycle();
  EXPECT_EQ(stub.requests().size(), 1);
  m->autoBusy = false;
}

TEST_F(SyncCycle, APlannedMeetingIsMadeOnTheHubAndArrivesInTheLibrary) {
  test::waitDone(m->planMeeting("2025-04-01", "09:30", "Планування", "Оля, Іван"));
  ASSERT_EQ(hub.ids().size(), 1);
  const QJsonObject body = stub.requestsTo("/api/nork_meeting").first().json();
  EXPECT_EQ(
      body,
      (QJsonObject{
          {"day", "2025-04-01"}, {"t_from", "09:30"}, {"title", "Планування"}, {"details", "Оля, Іван"}}));
  const QString made = t("2025-04-01 09-30 — Планування");
  EXPECT_TRUE(m->items().contains(made));
  EXPECT_EQ(readText(made), webPlaceholder());
  EXPECT_EQ(readText(descFile(made, Kind::Long)), "Оля, Іван");
  EXPECT_TRUE(m->plans().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(g().plansFile));
}

TEST_F(SyncCycle, APlanTheHubCannotTakeShowsTheFailureAndKeepsNothing) {
  hub.failNext("nork_meeting");
  test::waitDone(m->planMeeting("2025-04-01", "09:30", "Планування", ""));
  EXPECT_EQ(m->importError(), "Не вдалося запланувати зустріч у вебі, перевірте звʼязок");
  EXPECT_TRUE(m->plans().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(g().plansFile));
  EXPECT_EQ(sent("nork_meetings"), 0);
}

class SyncStev : public SyncCycle {
 protected:
  SyncStev() : SyncCycle("stev") {}
  void refresh() { test::waitDone(m->refreshSync()); }
};

TEST_F(SyncStev, NoCycleRunsHere) {
  transcriber.transcript(stemAt(1));
  m->reload();
  cycle();
  EXPECT_TRUE(stub.requests().isEmpty());
  EXPECT_FALSE(m->autoBusy);
}

TEST_F(SyncStev, RefreshTakesTitlesKindsAndDaysAndDropsOnlyLinksTheHubNoLongerLists) {
  refresh();
  EXPECT_TRUE(stub.requests().isEmpty());  // nothing linked, nothing asked

  const QDateTime at = fromRefSeconds(700000000);
  const qint64 a = hub.add({{"day", "2025-05-02"}, {"title", ""}, {"kind", "Синхрон"}});
  const qint64 b = hub.add({{"day", "2025-05-03"}, {"title", "Б"}});
  m->markSynced(t("a"), SyncInfo{a, "старе", "2025-05-01", at, {}, QString("u"), QString("a.m4a")});
  m->markSynced(t("b"), SyncInfo{b, "Б", "2025-05-03", at, {}, {}, {}});
  m->markSynced(t("c"), SyncInfo{12345, "В", "", at, {}, {}, {}});

  // A listing without meetings says nothing: every link stays.
  stub.onceOn("/api/nork_meetings", HubReply::json(listingOf({}, {})));
  refresh();
  EXPECT_EQ(m->synced().size(), 3);

  refresh();
  EXPECT_EQ(m->synced().keys(), (QStringList{"a.txt", "b.txt"}));
  EXPECT_EQ(m->synced().value("a.txt"),
            (SyncInfo{a, "Синхрон", "2025-05-02", at, QString("Синхрон"), QString("u"), QString("a.m4a")}));
  EXPECT_EQ(loadSyncMap(g().syncFile), m->synced());

  // A listing that changes nothing leaves the file alone.
  Transcriber::age_(g().syncFile, 3600);
  const QDateTime before = QFileInfo(g().syncFile).lastModified();
  refresh();
  EXPECT_EQ(QFileInfo(g().syncFile).lastModified(), before);
}

TEST_F(SyncStev, PlansAreKeptHereAndDeletedById) {
  test::waitDone(m->planMeeting("2025-04-01", "09:30", "Планування", ""));
  test::waitDone(m->planMeeting("2025-04-02", "10:00", "Друга", "Оля"));
  EXPECT_TRUE(stub.requests().isEmpty());
  ASSERT_EQ(m->plans().size(), 2);
  const PlanMeet first = m->plans().first();
  EXPECT_EQ(first.id.size(), 36);
  EXPECT_FALSE(QUuid::fromString(first.id).isNull());
  EXPECT_NE(first.id, m->plans().last().id);
  EXPECT_EQ(loadPlans(g().plansFile), m->plans());
  EXPECT_TRUE(readText(g().plansFile)->contains(R"("note":"")"));

  // Two plans under one id both go; an unknown id still rewrites the file.
  m->plans.update([&](QList<PlanMeet>& list) {
    list.append({first.id, "2025-04-03", "11:00", "Копія", ""});
  });
  m->deletePlan(first.id);
  EXPECT_EQ(m->plans().size(), 1);
  EXPECT_EQ(m->plans().first().title, "Друга");
  EXPECT_EQ(loadPlans(g().plansFile), m->plans());
  QFile::remove(g().plansFile);
  m->deletePlan("немає");
  EXPECT_EQ(loadPlans(g().plansFile), m->plans());
}

TEST_F(SyncStev, APlansFileWithAnIncompletePlanStartsEmpty) {
  put(g().plansFile, R"([{"id":"P","day":"d","time":"t","title":"x","note":""},)"
                     R"({"id":"Q","day":"d","time":"t","title":"y"}])");
  Model fresh;
  EXPECT_TRUE(fresh.plans().isEmpty());
}

}  // namespace
}  // namespace nork::test
