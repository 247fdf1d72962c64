// Push and pull of one meeting against a hub stand-in that keeps meetings:
// what is sent, what comes back into the files, and what survives a failure.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QJsonArray>

#include "bounded_wait.h"
#include "hub/meeting_sync.h"
#include "hub_meetings.h"
#include "library/meeting_files.h"
#include "model_fixture.h"
#include "result_checks.h"

namespace nork::test {
namespace {

const QString kStem = "2025-03-07 14-30 — Нарада";

class MeetingSync : public ModelFixture {
 protected:
  MeetingSync() : ModelFixture("kalyn") {}

  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    hubBase_ = stub.apiBase();
    ModelFixture::SetUp();
    put(g().hubSecret, "secret\n");
  }

  void push(const QString& transcript) { test::waitDone(m->pushMeeting(transcript)); }
  void pull(const Meeting& meeting, const QString& name) { test::waitDone(m->pullMeeting(meeting, name)); }

  // The meeting as the hub's listing gives it.
  Meeting listed(qint64 id) const {
    QJsonObject row = hub.meeting(id);
    for (const QString& key : meetingTextKeys()) row.remove(key);
    const auto meeting = Meeting::fromJson(row);
    EXPECT_TRUE(meeting.has_value());
    // EXPECT_TRUE does not stop the helper, so a failed decode still needs something to return.
    return meeting.value_or(Meeting{});
  }

  QList<HubRequest> sent(const QString& action) const { return stub.requestsTo("/api/" + action); }

  QString notesFile(const QString& stem) const { return g().manualDir + "/" + stem + ".txt"; }

  static QDateTime modified(const QString& path) { return QFileInfo(path).lastModified(); }

  HubStub stub;
  HubMeetings hub{stub};
};

TEST_F(MeetingSync, FirstPushMakesTheHubMeetingSendsTheTextsAndLinksIt) {
  const QString t = transcriber.transcript(kStem, "[00:01] Оля: так\n");
  // The heading line and the bold marks are local dressing: the hub is expected to get only
  // "Коротко про план".
  put(descFile(t, Kind::Short), "# Короткий опис\nКоротко **про** план\n");
  put(notesFile(kStem), "нотатки\n");
  // Of the two items only the one with a hub row can be named to the hub, so task_row comes out as
  // [55].
  MeetItem loose("task", true, "Без рядка", "");
  MeetItem linked("task", true, "З рядком", "");
  linked.hubRow = 55;
  ASSERT_OK(m->saveItems(t, {loose, linked}));
  // The title set here is sent in place of the one in the file name, while day and start time
  // still come from the stem: "14-30" goes out as "14:30".
  m->titles.set({{kStem + ".txt", "Бюджет"}});

  push(t);

  ASSERT_EQ(sent("nork_record").size(), 1);
  EXPECT_EQ(sent("nork_record")[0].json(), (QJsonObject{{"key", kStem},
                                                        {"day", "2025-03-07"},
                                                        {"t_from", "14:30"},
                                                        {"title", "Бюджет"},
                                                        {"kind", "Нарада"}}));
  ASSERT_EQ(hub.ids().size(), 1);
  // The id given by the first request is what ties the second one to the meeting, so the two have
  // to go in this order.
  const qint64 id = hub.ids().first();
  ASSERT_EQ(sent("nork_meeting").size(), 1);
  EXPECT_EQ(sent("nork_meeting")[0].json(), (QJsonObject{{"id", id},
                                                         {"title", "Бюджет"},
                                                         {"kind", "Нарада"},
                                                         {"task_row", QJsonArray{55}},
                                                         {"transcript", "[00:01] Оля: так\n"},
                                                         {"brief", "Коротко про план"},
                                                         {"notes", "нотатки\n"}}));

  const SyncInfo link = m->synced().value(kStem + ".txt");
  EXPECT_EQ(link.id, id);
  EXPECT_EQ(link.title, "Бюджет");
  EXPECT_EQ(link.day, "2025-03-07");
  EXPECT_LT(link.at.secsTo(QDateTime::currentDateTimeUtc()), 60);
  EXPECT_EQ(link.updated, hub.meeting(id).value("updated").toString());
  EXPECT_EQ(loadSyncMap(g().syncFile), m->synced());
  // The echo is what the hub kept, not what was sent.
  const QMap<QString, QString> echo{{"transcript", "[00:01] Оля: так"},
                                    {"brief", "Коротко про план"},
                                    {"notes", "нотатки"},
                                    {"title", "Бюджет"}};
  EXPECT_EQ(m->pushed.value(kStem), echo);
  EXPECT_EQ(loadPushed(g().pushedFile).value(kStem), echo);

  // The link now exists, so the second push skips nork_record and stores into the same meeting.
  push(t);
  EXPECT_EQ(sent("nork_record").size(), 1);
  EXPECT_EQ(hub.ids().size(), 1);
  EXPECT_EQ(sent("nork_meeting").size(), 2);
}

TEST_F(MeetingSync, EmptyMeetingSendsOnlyIdTitleKindAndRows) {
  const QString t = transcriber.transcript(kStem, "");
  push(t);
  ASSERT_EQ(sent("nork_meeting").size(), 1);
  // QJsonObject lists its keys in sorted order, hence the alphabetical list. An empty transcript
  // is left out and not sent as an empty text.
  EXPECT_EQ(sent("nork_meeting")[0].json().keys(), (QStringList{"id", "kind", "task_row", "title"}));
  EXPECT_EQ(sent("nork_meeting")[0].json().value("task_row"), QJsonArray{});
}

// A lost second step used to leave the hub meeting unlinked, and every retry
// made one more.
TEST_F(MeetingSync, PushFailingAfterTheHubMeetingWasMadeMakesNoSecondOneWhenRetried) {
  const QString t = transcriber.transcript(kStem, "текст\n");
  // Only the next nork_meeting fails, so nork_record has already made a meeting on the hub by
  // then.
  hub.failNext("nork_meeting");
  push(t);

  ASSERT_EQ(hub.ids().size(), 1);
  const qint64 id = hub.ids().first();
  // The link is saved between the two requests. Without it the retry would know no id and would
  // make another meeting.
  ASSERT_TRUE(m->synced().contains(kStem + ".txt"));
  const SyncInfo link = m->synced().value(kStem + ".txt");
  EXPECT_EQ(link.id, id);
  // Still counts as changed since any time a file could have.
  EXPECT_LT(link.at, QDateTime(QDate(2002, 1, 1), QTime(0, 0), Qt::UTC));
  EXPECT_FALSE(m->pushed.contains(kStem));
  EXPECT_TRUE(loadSyncMap(g().syncFile).contains(kStem + ".txt"));

  // The retry finds the link, goes straight to nork_meeting and only then gives the link a current
  // time and keeps the echo.
  push(t);
  EXPECT_EQ(sent("nork_record").size(), 1);
  EXPECT_EQ(hub.ids(), QList<qint64>{id});
  EXPECT_EQ(hub.meeting(id).value("transcript").toString(), "текст");
  EXPECT_LT(m->synced().value(kStem + ".txt").at.secsTo(QDateTime::currentDateTimeUtc()), 60);
  EXPECT_TRUE(m->pushed.contains(kStem));
}

TEST_F(MeetingSync, FailedRecordOrUnreadableReplyStoresNothing) {
  const QString t = transcriber.transcript(kStem, "текст\n");
  hub.failNext("nork_record");
  push(t);
  EXPECT_TRUE(m->synced().isEmpty());
  EXPECT_TRUE(sent("nork_meeting").isEmpty());

  // The request succeeds this time, but an id given as text does not decode, so there is nothing
  // to link to and the second request is not made.
  stub.onceOn("/api/nork_record", HubReply::json(QJsonObject{{"id", "7"}}));
  push(t);
  EXPECT_TRUE(m->synced().isEmpty());
  EXPECT_TRUE(sent("nork_meeting").isEmpty());

  // A meeting in the reply with a member of the wrong type is no meeting: the
  // link stays unpushed and no echo is kept.
  stub.onceOn("/api/nork_meeting", HubReply::json(QJsonObject{{"meeting", QJsonObject{{"title", 5}}}}));
  // Here nork_record is answered properly and the link is made; it is the reply to nork_meeting
  // that cannot be read.
  push(t);
  EXPECT_EQ(sent("nork_meeting").size(), 1);
  ASSERT_EQ(m->synced().size(), 1);
  EXPECT_TRUE(neverPushed(m->synced().first()));
  EXPECT_TRUE(m->pushed.isEmpty());
}

// The echo rule: a hub text equal to its echo of our push never overwrites a
// local file, while a text the hub changed since then does.
TEST_F(MeetingSync, PullKeepsLocalEditsAndTakesWhatTheHubChanged) {
  const QString t = transcriber.transcript(kStem, "текст\n");
  put(descFile(t, Kind::Short), "# Опис\nкоротко\n");
  put(notesFile(kStem), "нотатки\n");
  push(t);
  const qint64 id = m->synced().value(kStem + ".txt").id;

  put(notesFile(kStem), "нотатки\nі ще\n");  // edited after the push
  m->titles.set({{kStem + ".txt", "Моя назва"}});
  const QStringList files{t, descFile(t, Kind::Short), notesFile(kStem)};
  // The files are set an hour back, so any rewrite during the pull would give them a clearly newer
  // time, even with the same content.
  for (const QString& f : files) Transcriber::age_(f, 3600);
  QMap<QString, QDateTime> before;
  for (const QString& f : files) before.insert(f, modified(f));
  const int tick = m->tick();

  // Every text on the hub still equals its echo, so nothing is written: the notes edited after the
  // push and the local title both stay. The tick moves on by one all the same.
  pull(listed(id), kStem + ".txt");
  for (const QString& f : files) EXPECT_EQ(modified(f), before.value(f)) << f.toStdString();
  EXPECT_EQ(*bytesOf(t), "текст\n");
  EXPECT_EQ(*bytesOf(notesFile(kStem)), "нотатки\nі ще\n");
  EXPECT_EQ(m->titles().value(kStem + ".txt"), "Моя назва");
  EXPECT_EQ(m->tick(), tick + 1);

  // Brief and title now differ from their echoes, and details had none, so all three are taken.
  // The notes did not change on the hub, so the local edit outlives this pull too.
  hub.edit(id, {{"brief", "новий опис з вебу"}, {"details", "деталі"}, {"title", "Назва з вебу"}});
  pull(listed(id), kStem + ".txt");
  EXPECT_EQ(*bytesOf(descFile(t, Kind::Short)), "новий опис з вебу");
  EXPECT_EQ(*bytesOf(descFile(t, Kind::Long)), "деталі");
  EXPECT_EQ(modified(t), before.value(t));
  EXPECT_EQ(*bytesOf(notesFile(kStem)), "нотатки\nі ще\n");
  EXPECT_EQ(m->titles().value(kStem + ".txt"), "Назва з вебу");
  const SyncInfo link = m->synced().value(kStem + ".txt");
  EXPECT_EQ(link.title, "Назва з вебу");
  EXPECT_EQ(link.updated, hub.meeting(id).value("updated").toString());
  // A pull leaves the echo as the push left it.
  EXPECT_EQ(m->pushed.value(kStem).value("brief"), "коротко");
}

TEST_F(MeetingSync, WebMeetingGetsThePlaceholderWhichIsNeverPushed) {
  const qint64 id =
      hub.add({{"day", "2025-03-07"}, {"t_from", "09:30"}, {"title", "План+бюджет"}, {"brief", "опис"}});
  const Meeting meeting = listed(id);
  const QString name = m->fileFor(meeting);
  // With no key from the hub, the name is made of day, start time and title. The colon in 09:30
  // becomes a dash, and the plus stays.
  ASSERT_EQ(name, "2025-03-07 09-30 — План+бюджет.txt");
  pull(meeting, name);

  const QString t = g().folder + "/" + name;
  // The hub has no transcript for this meeting, so the file that stands for it locally is filled
  // with the placeholder.
  EXPECT_EQ(QString::fromUtf8(*bytesOf(t)), webPlaceholder());
  EXPECT_EQ(*bytesOf(descFile(t, Kind::Short)), "опис");
  EXPECT_EQ(m->synced().value(name).id, id);
  EXPECT_EQ(m->titles().value(name), "План+бюджет");
  EXPECT_EQ(m->fileFor(meeting), name);  // now by its link

  put(notesFile(stemOf(name)), "нотатка з наради");
  push(t);
  // The pull has already linked the file, so the push makes no new meeting.
  EXPECT_TRUE(sent("nork_record").isEmpty());
  ASSERT_EQ(sent("nork_meeting").size(), 1);
  // The placeholder is recognised and left out; otherwise the hub would store it as if it were the
  // transcript.
  EXPECT_FALSE(sent("nork_meeting")[0].json().contains("transcript"));
  EXPECT_EQ(sent("nork_meeting")[0].json().value("notes").toString(), "нотатка з наради");
  EXPECT_FALSE(hub.meeting(id).contains("transcript"));
}

TEST_F(MeetingSync, HubChosenNamesLandInTheTranscriptFolderOnly) {
  const qint64 id = hub.add({{"day", "2025-03-07"}, {"key", "../../Нарада/план"}, {"transcript", "текст"}});
  const Meeting meeting = listed(id);
  const QString name = m->fileFor(meeting);
  // Each slash becomes a space, so "../../Нарада/план" is one plain file name and the dots no
  // longer lead out of the folder.
  EXPECT_EQ(name, ".. .. Нарада план.txt");
  pull(meeting, name);
  EXPECT_EQ(*bytesOf(g().folder + "/" + name), "текст");

  // A name that did not come from fileFor is refused before anything is sent.
  stub.clearRequests();
  // The whole tree is noted, so a file written anywhere in the home would show, not just one in
  // the transcript folder.
  const QStringList before = treeOf(home.path());
  for (const QString& bad : {QString("../втеча.txt"), QString("..txt"), QString("")}) pull(meeting, bad);
  EXPECT_TRUE(stub.requests().isEmpty());
  EXPECT_EQ(treeOf(home.path()), before);
}

TEST_F(MeetingSync, FailedPullChangesNothing) {
  const qint64 id = hub.add({{"day", "2025-03-07"}, {"transcript", "текст"}});
  const Meeting meeting = listed(id);
  hub.failNext("nork_meeting_get");
  // Taken before the pull and compared after both failures, so neither may leave a file, a link or
  // a title behind.
  const QStringList before = treeOf(home.path());
  pull(meeting, m->fileFor(meeting));
  EXPECT_EQ(treeOf(home.path()), before);
  EXPECT_TRUE(m->synced().isEmpty());

  // A text of the wrong type spoils the whole reply, not just that text.
  stub.onceOn("/api/nork_meeting_get",
              HubReply::json(
                  QJsonObject{{"meeting", QJsonObject{{"id", id}, {"transcript", "текст"}, {"brief", 3}}}}));
  // The transcript in this reply is well formed, yet it must not be written, because the numeric
  // brief beside it makes the reply unreadable.
  pull(meeting, m->fileFor(meeting));
  EXPECT_EQ(treeOf(home.path()), before);
  EXPECT_TRUE(m->synced().isEmpty());
}

}  // namespace
}  // namespace nork::test
