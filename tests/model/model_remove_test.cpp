/*
 * Checks how a meeting or its audio goes into the quarantine and comes back, in a local workspace
 * and in one shared through a hub. The fixture builds one complete meeting, and each test prepares
 * the dialog answer, the hub's reply or an obstacle on disk before it calls the model. Local
 * removals are finished when the call returns, while a removal that asks the hub ends later, so
 * those tests wait for an outcome first. The checks cover the files, the links to the hub both in
 * memory and on disk, and the open panes, because a failure halfway must leave these in agreement.
 */
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include "core/constants.h"
#include "hub/sync_records.h"
#include "hub_stub.h"
#include "library/quarantine.h"
#include "model_fixture.h"

namespace {

using nork::SyncInfo;
using nork::SyncMap;
using nork::test::bytesOf;
using nork::test::HubReply;
using nork::test::put;
using nork::test::treeOf;

const QString kStem = "2025-03-07 14-05 — Нарада";
// Neither the audio nor the report repeats the stem, yet both belong to the meeting: 2025-03-07
// 14-05 turns into 20250307 140512 with seconds in the audio name, and into 7.3 in the report
// name.
const QString kAudio = "20250307 140512 — Нарада.m4a";
const QString kReport = "Нарада 7.3 Бюджет.pdf";
const SyncInfo kLink{42, "Бюджет", "2025-03-07", QDateTime::fromSecsSinceEpoch(1741350000, Qt::UTC), {},
                     {}, {}};
// The link of another meeting, there to show that a removal drops its own records and no others.
const SyncInfo kOther{7,  "Інша", "2025-03-01", QDateTime::fromSecsSinceEpoch(1740830000, Qt::UTC), {},
                      {}, {}};

// One meeting with a transcript, notes, a chat, a report and, when asked, audio;
// it is selected with its chat and task card open, and is linked to the hub.
template <const char* Workspace>
class Removal : public nork::test::ModelFixture {
 protected:
  Removal() : ModelFixture(Workspace) {}

  // The links are put both in memory and on disk, so a test can see whether the two still agree.
  // Keys differ between the stores: the sync map uses the file name with ".txt", the pushed map
  // the bare stem.
  void SetUp() override {
    ModelFixture::SetUp();
    m->titles.set({{kStem + ".txt", "Бюджет"}});
    transcript = transcriber.transcript(kStem, "[00:01] Оля: так\n");
    put(g().notesDir + "/" + kStem + ".md", "нотатка");
    put(g().chatsDir + "/" + kStem + ".json", "[]");
    put(g().folder + "/" + kReport, "%PDF");
    m->synced.set({{kStem + ".txt", kLink}, {"інша.txt", kOther}});
    put(g().syncFile, nork::encodeSyncMap(m->synced()));
    m->pushed = {{kStem, {{"id", "42"}}}, {"інша", {{"id", "7"}}}};
    put(g().pushedFile, nork::encodePushed(m->pushed));
    // The pass runs before the selection and the panes are set, so it cannot change what the tests
    // start from.
    m->reload();
    m->selected.set(transcript);
    m->chats.set({{transcript, {}}});
    m->card.set(nork::CardRef{transcript, "1"});
    m->chatOpen.set(true);
    m->heard.set(transcript);
  }

  // The folder holds this one meeting, so after its removal there is no other to select and the
  // selection must be empty.
  void expectClosed() const {
    EXPECT_FALSE(m->selected().has_value());
    EXPECT_FALSE(m->chatOpen());
    EXPECT_FALSE(m->card().has_value());
  }

  // A box is named after the stem; boxes that hold only audio put a prefix in front of it.
  QString box(const QString& name = kStem) const { return g().trashDir + "/" + name; }

  QString transcript;
};

// A string literal cannot be a template argument, so the workspace names need arrays with static
// storage.
constexpr char kStev[] = "stev";
constexpr char kKalyn[] = "kalyn";
using LocalRemoval = Removal<kStev>;
using SharedRemoval = Removal<kKalyn>;

TEST_F(LocalRemoval, CancellingEitherQuestionChangesNothing) {
  transcriber.audio(kAudio);
  const QStringList before = treeOf(home.path());
  // This answer serves both questions below, and the whole home is compared afterwards, so any
  // stray file would show.
  dialogs.answer = false;
  m->removeAudio(transcript);
  m->remove(transcript);
  EXPECT_EQ(treeOf(home.path()), before);
  EXPECT_EQ(m->selected(), transcript);
  EXPECT_TRUE(m->chatOpen());
  ASSERT_EQ(dialogs.questions.size(), 2);
  EXPECT_EQ(dialogs.questions[0],
            (nork::Question{"Видалити аудіозапис?",
                            "Аудіо годину лежатиме в карантині, потім зникне остаточно. "
                            "Транскрибація, описи, задачі й нотатки лишаються.",
                            "Видалити аудіо", "Скасувати"}));
  EXPECT_EQ(dialogs.questions[1],
            (nork::Question{"Видалити зустріч «Бюджет»?",
                            "Уся зустріч піде в карантин на 7 днів: аудіо, транскрибація, "
                            "описи, задачі, нотатки й чат. Звідти її можна відновити. "
                            "Зустріч у вебі stev не зміниться.",
                            "Видалити зустріч", "Скасувати"}));
}

TEST_F(LocalRemoval, MovesTheWholeMeetingWithItsReportAndRestoresIt) {
  transcriber.audio(kAudio);
  // Read before the removal, to be compared byte for byte after it.
  const auto sync = bytesOf(g().syncFile), pushed = bytesOf(g().pushedFile);
  m->remove(transcript);

  expectClosed();
  EXPECT_FALSE(m->chats().contains(transcript));
  EXPECT_FALSE(m->items().contains(transcript));
  ASSERT_FALSE(m->trash().isEmpty());
  EXPECT_EQ(m->trash()[0].name, kStem);
  const QStringList inBox = treeOf(box());
  // Inside the box each kind of file has its own folder. The report goes into "doc" next to the
  // transcript.
  for (const QString& file : {"doc/" + kStem + ".txt", "doc/" + kReport, "notes/" + kStem + ".md",
                              "chats/" + kStem + ".json", "audio/" + kAudio})
    EXPECT_TRUE(inBox.contains(file)) << file.toStdString();
  EXPECT_FALSE(QFileInfo::exists(g().folder + "/" + kReport));
  // The hub's record and the links to it stay.
  EXPECT_EQ(bytesOf(g().syncFile), sync);
  EXPECT_EQ(bytesOf(g().pushedFile), pushed);
  EXPECT_TRUE(m->synced().contains(kStem + ".txt"));

  // Restoring must bring back the report and the audio too, and leave no box behind.
  m->restore(kStem);
  EXPECT_TRUE(dialogs.informed.isEmpty());
  EXPECT_TRUE(m->items().contains(transcript));
  EXPECT_TRUE(QFileInfo::exists(g().folder + "/" + kReport));
  EXPECT_TRUE(QFileInfo::exists(g().audioDir + "/" + kAudio));
  EXPECT_FALSE(QFileInfo::exists(box()));
}

TEST_F(LocalRemoval, AFailedMoveShowsTheErrorAndLeavesTheStateAsItWas) {
  // No box can be made below a path that is a plain file, so the move fails before the meeting has
  // left its place.
  put(g().trashDir, "a file where the quarantine should be");
  m->items.set({"sentinel"});  // no reload may follow
  m->remove(transcript);
  ASSERT_EQ(dialogs.informed.size(), 1);
  EXPECT_EQ(m->selected(), transcript);
  EXPECT_TRUE(m->chatOpen());
  EXPECT_TRUE(m->chats().contains(transcript));
  EXPECT_EQ(m->items(), QStringList{"sentinel"});
  EXPECT_TRUE(QFileInfo::exists(transcript));
}

TEST_F(LocalRemoval, RemovingAudioBoxesItForAnHourEvenWhenThereIsNone) {
  struct Case {
    const char* what;
    QStringList audio;
  };
  // Without audio a box is still made, holding just the stamp and an empty "audio/" folder.
  for (const Case& c : {Case{"no audio", {}}, Case{"one file", {kAudio}}}) {
    SCOPED_TRACE(c.what);
    for (const QString& a : c.audio) transcriber.audio(a);
    const int tick = m->tick();
    m->removeAudio(transcript);
    EXPECT_EQ(m->tick(), tick + 1);
    EXPECT_TRUE(m->audioFiles(transcript).isEmpty());
    QStringList expected{"at.txt", "audio/"};
    for (const QString& a : c.audio) expected << "audio/" + a;
    EXPECT_EQ(treeOf(box(nork::audioPrefix + kStem)), expected);
    ASSERT_FALSE(m->trash().isEmpty());
    EXPECT_EQ(m->trash()[0].name, nork::audioPrefix + kStem);
    // An hour in seconds, against the 7 days that a whole meeting is kept.
    EXPECT_EQ(m->trash()[0].ttl, 3600);
    EXPECT_TRUE(m->items().contains(transcript));  // the meeting itself stays
    // Empties the quarantine again, so the second case starts without the first one's box.
    m->restore(nork::audioPrefix + kStem);
  }
}

TEST_F(LocalRemoval, AFailedRestoreShowsTheErrorAndDoesNotReload) {
  m->remove(transcript);
  // A new meeting now stands where the old one would return. The restore has to fail and must not
  // overwrite it.
  transcriber.transcript(kStem, "a new meeting of the same name");
  m->items.set({"sentinel"});
  m->restore(kStem);
  EXPECT_EQ(dialogs.informed.size(), 1);
  EXPECT_EQ(m->items(), QStringList{"sentinel"});
  EXPECT_EQ(bytesOf(transcript), QByteArray("a new meeting of the same name"));
}

// Shared removals talk to the stand-in hub through one POST of the action.
class SharedWithHub : public SharedRemoval {
 protected:
  void SetUp() override {
    // The stub's address is set before the base SetUp runs; the secret follows after it, once the
    // paths of the temporary home are known.
    hubBase_ = hub.apiBase();
    SharedRemoval::SetUp();
    put(g().hubSecret, "s3cret");
  }

  // Waits until the removal has ended one way or the other.
  bool settled() {
    // Waiting this way runs the event loop, which the hub's reply needs in order to arrive. An
    // error text, a vanished transcript or a dialog each ends the wait; if none comes in time, the
    // result is false.
    return QTest::qWaitFor([&] {
      return !m->importError().isEmpty() || !QFileInfo::exists(transcript) || !dialogs.informed.isEmpty();
    });
  }

  nork::test::HubStub hub;
};

TEST_F(SharedWithHub, AMeetingWhoseAudioIsStillHereCannotBeRemoved) {
  transcriber.audio(kAudio);
  // The refusal comes before the question and before any request, so neither the user nor the hub
  // is asked.
  m->remove(transcript);
  EXPECT_EQ(m->importError(), "Запис ще передається на сервер, видалити можна після цього");
  EXPECT_TRUE(dialogs.questions.isEmpty());
  EXPECT_TRUE(hub.requests().isEmpty());
}

TEST_F(SharedWithHub, CancellingChangesNothing) {
  const QStringList before = treeOf(home.path());
  dialogs.answer = false;
  m->remove(transcript);
  EXPECT_EQ(treeOf(home.path()), before);
  EXPECT_TRUE(hub.requests().isEmpty());
  ASSERT_EQ(dialogs.questions.size(), 1);
  EXPECT_EQ(dialogs.questions[0].detail,
            "Вона зникне у вебі для всіх. Тут 7 днів лежатиме в карантині, звідти її можна повернути. Аудіо "
            "лишається на сервері.");
}

TEST_F(SharedWithHub, DeletesOnTheHubFirstThenDropsTheLinksAndMovesTheMeeting) {
  hub.on("/api/nork_meeting_delete", HubReply::json(QJsonObject{{"ok", true}}));
  m->remove(transcript);
  EXPECT_TRUE(QFileInfo::exists(transcript));  // still listed while the hub answers
  ASSERT_TRUE(settled());

  const auto requests = hub.requestsTo("/api/nork_meeting_delete");
  ASSERT_EQ(requests.size(), 1);
  // The id sent is the 42 from the meeting's link.
  EXPECT_EQ(requests[0].json(), (QJsonObject{{"id", 42}}));
  expectClosed();
  EXPECT_FALSE(m->heard().has_value());
  // Only this meeting's link goes; the other one stays in memory and in both files.
  EXPECT_EQ(m->synced(), (SyncMap{{"інша.txt", kOther}}));
  EXPECT_EQ(nork::loadSyncMap(g().syncFile), m->synced());
  EXPECT_EQ(nork::loadPushed(g().pushedFile), (nork::PushedMap{{"інша", {{"id", "7"}}}}));
  EXPECT_TRUE(QFileInfo::exists(box() + "/doc/" + kStem + ".txt"));
  EXPECT_FALSE(m->items().contains(transcript));
  // This path leaves the report and the loaded chat where they are.
  EXPECT_TRUE(QFileInfo::exists(g().folder + "/" + kReport));
  EXPECT_TRUE(m->chats().contains(transcript));
}

TEST_F(SharedWithHub, ARefusalOfTheHubChangesNothingHere) {
  // The hub's own message ends up in the error text. Since the hub refused, no file may move and
  // the link has to stay.
  hub.on("/api/nork_meeting_delete", HubReply::error("немає прав", 403));
  const QStringList before = treeOf(home.path());
  m->remove(transcript);
  ASSERT_TRUE(settled());
  EXPECT_EQ(m->importError(), "Не вдалося видалити у вебі: немає прав");
  EXPECT_EQ(treeOf(home.path()), before);
  EXPECT_TRUE(m->synced().contains(kStem + ".txt"));
  EXPECT_EQ(m->selected(), transcript);
}

TEST_F(SharedWithHub, AMeetingNeverFiledIsRemovedWithoutAsking) {
  // Without a link there is no id to send, so the meeting is moved at once and there is nothing to
  // wait for.
  m->synced.set({});
  m->remove(transcript);
  EXPECT_TRUE(hub.requests().isEmpty());
  EXPECT_TRUE(hub.requests().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(transcript));
  EXPECT_TRUE(QFileInfo::exists(box() + "/doc/" + kStem + ".txt"));
  expectClosed();
}

TEST_F(SharedWithHub, AnUndecodablePushedStoreIsKeptAsideBeforeTheRemovalReplacesIt) {
  m->synced.set({});
  m->pushed.clear();  // as read at start from the broken file
  // The removal writes the pushed store anew. Content that cannot be decoded is first set aside
  // under a name of its own, with its bytes unchanged, or that write would destroy it.
  put(g().pushedFile, "{broken");
  m->remove(transcript);
  ASSERT_FALSE(QFileInfo::exists(transcript));
  const QStringList aside = QDir(g().dataRoot).entryList({"pushed.json.broken-*"}, QDir::Files);
  ASSERT_EQ(aside.size(), 1);
  EXPECT_EQ(bytesOf(g().dataRoot + "/" + aside[0]), QByteArray("{broken"));
  EXPECT_EQ(nork::loadPushed(g().pushedFile), nork::PushedMap{});
}

TEST_F(SharedWithHub, AFailedLocalMoveKeepsTheHubLinkSoTheMeetingIsNotFiledAgain) {
  // The hub agrees, but the move on this side cannot succeed. Dropping the link now would make the
  // meeting, which is still in the folder, look as if it had never been filed.
  hub.on("/api/nork_meeting_delete", HubReply::json(QJsonObject{}));
  put(g().trashDir, "a file where the quarantine should be");
  const auto sync = bytesOf(g().syncFile), pushed = bytesOf(g().pushedFile);
  m->remove(transcript);
  ASSERT_TRUE(settled());
  EXPECT_EQ(hub.requests().size(), 1);
  EXPECT_EQ(dialogs.informed.size(), 1);
  EXPECT_TRUE(QFileInfo::exists(transcript));
  EXPECT_TRUE(m->items().contains(transcript));  // reloaded
  EXPECT_TRUE(m->synced().contains(kStem + ".txt"));
  EXPECT_EQ(bytesOf(g().syncFile), sync);
  EXPECT_EQ(bytesOf(g().pushedFile), pushed);
  // Unlike a failed local removal, this path closes the chat and the card even though the meeting
  // stays.
  EXPECT_FALSE(m->chatOpen());
  EXPECT_FALSE(m->card().has_value());
}

TEST_F(SharedWithHub, AModelGoneBeforeTheHubAnswersIsLeftAlone) {
  hub.on("/api/nork_meeting_delete", HubReply::gated("delete"));
  m->remove(transcript);
  // Makes sure the request is on its way before the model is destroyed; the gate holds the answer
  // back until after that.
  ASSERT_TRUE(hub.waitForRequests(1));
  m->autoJobs = nullptr;
  m.reset();
  hub.openGate("delete");
  // The wait runs the event loop, so a late answer has time to arrive while no model exists to
  // receive it.
  QTest::qWait(300);  // the answer comes to nothing: there is no state left to look at
  EXPECT_TRUE(QFileInfo::exists(transcript));
}

}  // namespace
