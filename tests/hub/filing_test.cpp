// Filing a meeting into the hub through the sheet's state: where the recording
// sits in time, the nearest meeting, the AI proposal and the sent bodies,
// against a hub that keeps meetings and a stand-in AI tool.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QTest>

#include "ai/notify.h"
#include "bounded_wait.h"
#include "hub/filing.h"
#include "hub_meetings.h"
#include "library/day_groups.h"
#include "library/meeting_files.h"
#include "model/sync_state.h"
#include "model_fixture.h"
#include "posted_notifications.h"
#include "standin.h"

namespace nork::test {
namespace {

// Checks how a recording becomes a hub meeting, from small pure steps up to the body that is sent.
// The first tests call the helpers for time, distance and reply parsing directly. The fixture
// tests then script the hub and the tool, run load on a SyncState, read the fields it settled on,
// and may go on to send. Scripting has to come before load, because load fetches the meetings and
// people and asks the tool for a proposal. Tool calls are cleared between load and send where only
// the runs made by send should count.
const QString kStem = "2025-03-14 09-30 — Нарада";

// An absent time becomes a word, so one string comparison covers both outcomes and a failure
// prints readably.
QString local(const std::optional<QDateTime>& at) {
  return at ? at->toString("yyyy-MM-dd HH:mm:ss") : QStringLiteral("none");
}

// The start is optional because a null time and an empty one are separate inputs, and both are
// tested.
Meeting meetingAt(qint64 id, const QString& day, std::optional<QString> from) {
  Meeting m;
  m.id = id;
  m.day = day;
  m.t_from = std::move(from);
  return m;
}

// The start comes from the file name and the length from the log, so a recording without a usable
// log line still gets its day and start, only no end.
TEST(FilingTime, FileNameAndMetaLogPlaceTheRecording) {
  TempHome home;
  home.installGlobals("stev");
  const QString meta = globals().metaFile;
  const QString t = globals().folder + "/" + kStem + ".txt";
  struct Case {
    QByteArray log;
    int minutes;
    QString to;
  };
  // Minutes are read from the last field of the line that names the file: 09:30 plus 45 gives
  // 10:15, and "+20" counts as 20, giving 09:50. A later line that does not parse yields 0 instead
  // of falling back to the earlier 10. The name must match in full, so the ".txt.bak" line is
  // ignored.
  const QList<Case> cases{
      {"", 0, ""},
      {(kStem + ".txt\tx\t45\n").toUtf8(), 45, "10:15"},
      // The later line wins, also over an earlier good one.
      {(kStem + ".txt\t10\n" + kStem + ".txt\tx\t+20\n").toUtf8(), 20, "09:50"},
      {(kStem + ".txt\t10\n" + kStem + ".txt\tдовго\n").toUtf8(), 0, ""},
      {(kStem + ".txt.bak\t10\nінший.txt\t30\n").toUtf8(), 0, ""},
  };
  for (const Case& c : cases) {
    put(meta, c.log);
    EXPECT_EQ(recordMinutes(t, meta), c.minutes) << c.log.constData();
    FilingForm form;
    placeInTime(form, t, recordMinutes(t, meta));
    EXPECT_EQ(form.day, "2025-03-14");
    EXPECT_EQ(form.from, "09:30");
    EXPECT_EQ(form.to, c.to) << c.log.constData();
  }
  // A log that does not exist reads the same as one without a matching line.
  EXPECT_EQ(recordMinutes(t, globals().metaFile + ".missing"), 0);

  // With no date in the name there is no start to add the 45 minutes to, so the end stays empty
  // too.
  FilingForm undated;
  placeInTime(undated, globals().folder + "/Нарада без дати.txt", 45);
  EXPECT_TRUE(undated.day.isEmpty() && undated.from.isEmpty() && undated.to.isEmpty());
}

// A meeting with a day but no time, null or empty, counts as starting at noon. A day not written
// as yyyy-MM-dd gives no start at all, even beside a valid time.
TEST(FilingTime, HubMeetingsSortByDistanceAndTheUnparsedLast) {
  EXPECT_EQ(local(meetingStart(meetingAt(1, "2025-03-14", std::nullopt))), "2025-03-14 12:00:00");
  EXPECT_EQ(local(meetingStart(meetingAt(1, "2025-03-14", QString()))), "2025-03-14 12:00:00");
  EXPECT_EQ(local(meetingStart(meetingAt(1, "14.03.2025", QString("10:00")))), "none");

  // The extra second puts two meetings, each two hours from 09:30, on either side of 7200: 11:30
  // is 7199 seconds away and 07:30 is 7201. It also shows that the gap has no sign.
  const QDateTime at = QDateTime(QDate(2025, 3, 14), QTime(9, 30, 1));
  EXPECT_EQ(gap(meetingAt(1, "2025-03-14", QString("11:30")), at), 7199);
  EXPECT_EQ(gap(meetingAt(1, "2025-03-14", QString("07:30")), at), 7201);

  // Measured from 09:30:01, meeting 3 is 1799 seconds away and meeting 4 is 1801. Meeting 2 has no
  // time, so it stands at noon the next day, over 26 hours off. Meeting 1 has no readable day and
  // goes last.
  const QList<Meeting> sorted =
      byGap({meetingAt(1, "bad", QString("10:00")), meetingAt(2, "2025-03-15", {}),
             meetingAt(3, "2025-03-14", QString("10:00")), meetingAt(4, "2025-03-14", QString("09:00"))},
            at);
  QList<qint64> ids;
  for (const Meeting& m : sorted) ids << m.id;
  // 09:00 and 10:00 are equally far: the hub's order stays.
  EXPECT_EQ(ids, (QList<qint64>{3, 4, 2, 1}));
}

TEST(FilingDraft, ReplyJsonIsTakenFromTheFirstBraceToTheLast) {
  EXPECT_EQ(draftFromReply("Ось: {\"meeting_id\": 7, \"reason\": \"час\"} готово")->meeting_id, 7);
  EXPECT_FALSE(draftFromReply("без json").has_value());
  // Both braces are present, but the last closing one precedes the first opening one, so there is
  // nothing to cut out.
  EXPECT_FALSE(draftFromReply("} {").has_value());
  EXPECT_FALSE(draftFromReply("{не json}").has_value());
  // A null id still makes a draft, just one that names no meeting; that differs from a reply with
  // no draft.
  EXPECT_FALSE(draftFromReply("{\"meeting_id\": null}")->meeting_id.has_value());
}

class Filing : public ModelFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    hubBase_ = stub.apiBase();
    ModelFixture::SetUp();
    put(g().hubSecret, "secret\n");
    // The default answer holds no braces, so unless a test scripts another one, load gets no
    // proposal and only the nearest-in-time rule can suggest a meeting.
    tool = std::make_unique<StandIn>(StandIn::install(g().claude, {StandIn::step("без пропозиції")}));
    setNotifier(&notes);
    t = transcriber.transcript(kStem, "[00:01] Оля: бюджет\n");
  }
  void TearDown() override {
    ModelFixture::TearDown();
    // The notifier points at a member of this fixture, so it has to be unset before the fixture is
    // destroyed.
    setNotifier(nullptr);
  }

  // Each call makes a fresh state on the same model, as reopening the sheet would, and returns
  // only once load has finished, proposal included.
  std::shared_ptr<SyncState> loaded() {
    auto s = SyncState::make(t);
    test::waitDone(s->load(*m));
    return s;
  }
  // The JSON is wrapped in prose so that load has to cut it out of the reply.
  void propose(const QJsonObject& draft) {
    tool->setSteps({StandIn::step("Ось JSON: " + QString::fromUtf8(QJsonDocument(draft).toJson()))});
  }
  // With all three files in place send has no reason to run the tool. The empty problems file
  // matters: it counts as written, not as missing.
  void describeAll() {
    put(descFile(t, Kind::Short), "# Короткий опис\nКоротко **про** бюджет\n");
    put(descFile(t, Kind::Long), "Довго\n");
    put(descFile(t, Kind::Problems), "");
  }
  QList<HubRequest> sent(const QString& action) const { return stub.requestsTo("/api/" + action); }

  HubStub stub;
  // Built on the stub, so it must stay declared after it.
  HubMeetings hub{stub};
  std::unique_ptr<StandIn> tool;
  PostedNotifications notes;
  QString t;
};

// The limit itself is excluded: from 09:30, 11:30 is exactly 120 minutes away and is only listed,
// while 11:29 is 119 minutes away and becomes both target and suggestion.
TEST_F(Filing, TheNearestMeetingIsSuggestedOnlyUnderTwoHours) {
  const qint64 far = hub.add({{"day", "2025-03-14"}, {"t_from", "11:30"}, {"title", "Пізніше"}});
  const qint64 old = hub.add({{"day", "2025-03-01"}, {"t_from", "09:30"}});
  auto s = loaded();
  ASSERT_EQ(s->meetings.size(), 2);
  EXPECT_EQ(s->meetings[0].id, far);
  EXPECT_EQ(s->meetings[1].id, old);
  EXPECT_FALSE(s->target.has_value());
  EXPECT_FALSE(s->suggested.has_value());
  EXPECT_FALSE(s->thinking);

  const qint64 near = hub.add({{"day", "2025-03-14"}, {"t_from", "11:29"}});
  s = loaded();
  EXPECT_EQ(s->target, near);
  EXPECT_EQ(s->suggested, near);
  EXPECT_EQ(s->reason, "Найближча за часом");
  EXPECT_EQ(s->chosen()->id, near);
}

TEST_F(Filing, AProposalFillsOnlyEmptyFieldsAndPicksListedMeetingsAndPeople) {
  // Six days away, so only the proposal can make this meeting the target.
  const qint64 planned = hub.add({{"day", "2025-03-20"}, {"t_from", "10:00"}, {"title", "Планова"}});
  hub.setPeople({QJsonObject{{"id", 5}, {"name", "Оля"}}, QJsonObject{{"id", 6}, {"name", "Тарх"}}});
  m->titles.set({{kStem + ".txt", "Бюджет на квартал"}});
  put(g().metaFile, (kStem + ".txt\tx\t45\n").toUtf8());
  propose({{"meeting_id", planned},
           {"reason", "Тема збігається"},
           {"title", "Інша назва"},
           {"kind", "Синхрон"},
           {"topic", "Бюджет"},
           {"todo", "Порахувати"},
           {"guests", "Іван"},
           {"people", QJsonArray{5, 99}}});
  auto s = loaded();
  EXPECT_EQ(s->target, planned);
  EXPECT_EQ(s->suggested, planned);
  EXPECT_EQ(s->reason, "Тема збігається");
  EXPECT_EQ(s->name, "Бюджет на квартал");  // the stored title wins over the proposal's
  EXPECT_EQ(s->kind, "Синхрон");
  EXPECT_EQ(s->topic, "Бюджет");
  EXPECT_EQ(s->todo, "Порахувати");
  EXPECT_EQ(s->place, "");
  EXPECT_EQ(s->guests, "Іван");
  // Person 99 is not among the hub's people and is dropped from the proposal.
  EXPECT_EQ(s->picked, (QSet<qint64>{5}));
  EXPECT_EQ(s->to, "10:15");

  // What the tool was given: the time, the listed meetings and people, the transcript.
  ASSERT_EQ(tool->calls().size(), 1);
  // The meeting has neither kind nor topic, which leaves the bare comma before its title and the
  // space after the full stop.
  EXPECT_EQ(QString::fromUtf8(tool->calls()[0].stdinData),
            "Час запису: " + rowParts(t).when +
                ". Тривалість хвилин: 45.\n\nЗустрічі в календарі (id: дата, тип, назва, тематика):\n" +
                QString::number(planned) +
                ": 20.03.2025, 10:00, , Планова. \n\nЛюди Хабу (id: імʼя):\n5: Оля\n6: Тарх\n\nСтенограма:\n"
                "[00:01] Оля: бюджет\n");
  EXPECT_TRUE(tool->calls()[0].argv.value(1).startsWith(g().rules + " Визнач, чи це одна зі запланованих"));

  // Reopened in the same run: the cached proposal, no second run of the tool.
  auto again = loaded();
  EXPECT_EQ(again->target, planned);
  EXPECT_EQ(tool->calls().size(), 1);
}

TEST_F(Filing, AProposalOutsideTheListOrForAFiledMeetingMovesNothingItShouldNot) {
  // Half an hour from the recording, so it would be suggested if the proposal did not name an id
  // outside the list.
  const qint64 near = hub.add({{"day", "2025-03-14"}, {"t_from", "10:00"}});
  propose({{"meeting_id", 12345}, {"reason", "вигадано"}, {"kind", "Прогулянка"}});
  auto s = loaded();
  // The nearest suggestion goes too: the sheet shows the new-meeting form.
  EXPECT_FALSE(s->target.has_value());
  EXPECT_FALSE(s->suggested.has_value());
  EXPECT_EQ(s->reason, "");
  // The proposed kind is not taken over, and the form keeps its default.
  EXPECT_EQ(s->kind, "Нарада");

  const qint64 filed = hub.add({{"day", "2025-01-01"}, {"t_from", "10:00"}});
  SyncInfo link;
  link.id = filed;
  link.title = "Раніше";
  link.at = QDateTime::currentDateTimeUtc();
  m->markSynced(t, link);
  // Without this the next load would reuse the cached proposal and never run the new step.
  m->drafts.clear();
  propose({{"meeting_id", near}, {"reason", "ближче"}});
  s = loaded();
  // An existing link outranks both the nearest meeting and the proposal, and no suggestion is
  // shown beside it.
  EXPECT_EQ(s->target, filed);
  EXPECT_FALSE(s->suggested.has_value());
  EXPECT_EQ(s->reason, "");
}

// The proposal takes a while; a meeting the person picked meanwhile stays picked.
TEST_F(Filing, ALateProposalDoesNotMoveThePersonsChoice) {
  const qint64 mine = hub.add({{"day", "2025-03-20"}, {"t_from", "10:00"}});
  const qint64 other = hub.add({{"day", "2025-03-21"}, {"t_from", "10:00"}});
  const QJsonObject proposal = StandIn::step(
      QString::fromUtf8(QJsonDocument(QJsonObject{{"meeting_id", other}, {"reason", "схоже"}}).toJson()));
  tool->setSteps({StandIn::gated("answer", proposal)});
  auto s = SyncState::make(t);
  bool done = false;
  s->load(*m).then([&] { done = true; });
  // Waiting for the tool's call proves that load is already held at the proposal, so the choice
  // below really falls between the question and its answer.
  ASSERT_TRUE(tool->waitForCalls(1, 30000));
  s->choose(mine);
  tool->openGate("answer");
  ASSERT_TRUE(QTest::qWaitFor([&] { return done; }, 30000));
  EXPECT_EQ(s->target, mine);
  // The proposal is still recorded with its reason; only the target is left alone, so the two may
  // differ.
  EXPECT_EQ(s->suggested, other);
  EXPECT_EQ(s->reason, "схоже");
}

TEST_F(Filing, HubDownLeavesTheFormWithTheFileNamesTime) {
  stub.on("/api/nork_meetings", HubReply::error("впав", 500));
  auto s = loaded();
  EXPECT_TRUE(s->error.startsWith("Хаб не відповідає: ")) << s->error.toStdString();
  EXPECT_TRUE(s->meetings.isEmpty());
  EXPECT_FALSE(s->thinking);
  EXPECT_EQ(s->day, "2025-03-14");
  EXPECT_EQ(s->from, "09:30");
  // A failed meeting list ends load before the tool is asked.
  EXPECT_EQ(tool->calls().size(), 0);
}

TEST_F(Filing, SendingIntoAnExistingMeetingSendsItsIdAndTheTextsOnly) {
  describeAll();
  put(g().manualDir + "/" + kStem + ".txt", "нотатки\n");
  const qint64 id = hub.add({{"day", "2025-03-14"}, {"t_from", "09:30"}, {"title", "Нарада з бюджету"}});
  auto s = loaded();
  ASSERT_EQ(s->target, id);
  tool->clearCalls();
  // Stands for the open sheet; a successful send must reset it.
  m->syncing.set(true);
  test::waitDone(s->send(*m));

  EXPECT_EQ(tool->calls().size(), 0);  // every description was there
  ASSERT_EQ(sent("nork_meeting").size(), 1);
  // No day, title or people go out, so the form cannot overwrite what the hub holds. The brief
  // loses its heading and bold marks and, like the details, its final newline, while transcript
  // and notes go unchanged. The notes come from the file of the same name in the manual folder.
  EXPECT_EQ(sent("nork_meeting")[0].json(), (QJsonObject{{"id", id},
                                                         {"brief", "Коротко про бюджет"},
                                                         {"details", "Довго"},
                                                         {"problems", ""},
                                                         {"transcript", "[00:01] Оля: бюджет\n"},
                                                         {"notes", "нотатки\n"}}));
  const SyncInfo link = m->synced().value(kStem + ".txt");
  EXPECT_EQ(link.id, id);
  EXPECT_EQ(link.title, "Нарада з бюджету");
  EXPECT_EQ(link.day, "2025-03-14");
  EXPECT_FALSE(m->syncing());
  EXPECT_TRUE(s->sending.isEmpty());
  EXPECT_TRUE(s->error.isEmpty());
  EXPECT_TRUE(notes.posted.isEmpty());
}

TEST_F(Filing, SendingANewMeetingSendsTheFormAndWritesMissingDescriptionsFirst) {
  hub.setPeople({QJsonObject{{"id", 5}, {"name", "Оля"}}, QJsonObject{{"id", 6}, {"name", "Тарх"}}});
  auto s = loaded();
  s->name = "Нова";
  s->to = "10:15";
  s->topic = "Бюджет";
  // A set has no order of its own; the body below lists the ids ascending, as 5, 6.
  s->picked = {6, 5};
  // Each description run answers with its text.
  tool->setSteps(
      {StandIn::step("Короткий текст"), StandIn::step("Довгий текст"), StandIn::step("- Проблема")});
  tool->clearCalls();
  test::waitDone(s->send(*m));

  EXPECT_EQ(tool->calls().size(), 3);
  ASSERT_EQ(sent("nork_meeting").size(), 1);
  EXPECT_EQ(sent("nork_meeting")[0].json(), (QJsonObject{{"brief", "Короткий текст"},
                                                         {"details", "Довгий текст"},
                                                         {"problems", "- Проблема"},
                                                         {"transcript", "[00:01] Оля: бюджет\n"},
                                                         {"notes", ""},
                                                         {"day", "2025-03-14"},
                                                         {"t_from", "09:30"},
                                                         {"t_to", "10:15"},
                                                         {"title", "Нова"},
                                                         {"kind", "Нарада"},
                                                         {"topic", "Бюджет"},
                                                         {"todo", ""},
                                                         {"place", ""},
                                                         {"guests", ""},
                                                         {"people", QJsonArray{5, 6}}}));
  ASSERT_EQ(hub.ids().size(), 1);
  // The stored link takes the id the hub gave the new meeting.
  EXPECT_EQ(m->synced().value(kStem + ".txt").id, hub.ids().first());
  EXPECT_EQ(m->synced().value(kStem + ".txt").title, "Нова");
}

TEST_F(Filing, FailuresLeaveTheSheetWithTheirTextAndStoreNothing) {
  auto s = loaded();
  s->name = "Нова";
  m->syncing.set(true);

  // The first description fails, so send stops before anything reaches the hub.
  tool->setSteps({StandIn::step("", 1)});
  test::waitDone(s->send(*m));
  EXPECT_EQ(s->error, "Не вдалося зробити: короткий опис");
  EXPECT_TRUE(sent("nork_meeting").isEmpty());

  // With the descriptions in place, the later sends get as far as the hub.
  describeAll();
  hub.failNext("nork_meeting");
  test::waitDone(s->send(*m));
  EXPECT_FALSE(s->error.isEmpty());
  EXPECT_TRUE(s->sending.isEmpty());
  EXPECT_TRUE(m->synced().isEmpty());
  EXPECT_TRUE(m->syncing());

  // The request succeeds but its meeting carries no id, so there is nothing to link to and the
  // sheet stays open.
  stub.on("/api/nork_meeting", HubReply::json(QJsonObject{{"meeting", QJsonObject{}}}));
  test::waitDone(s->send(*m));
  EXPECT_EQ(s->error, "Хаб не підтвердив запис");
  EXPECT_TRUE(m->synced().isEmpty());
  EXPECT_TRUE(m->syncing());

  // An id with a member of the wrong type beside it confirms nothing either.
  stub.on("/api/nork_meeting",
          HubReply::json(QJsonObject{{"meeting", QJsonObject{{"id", 41}, {"kind", 2}}}}));
  test::waitDone(s->send(*m));
  EXPECT_EQ(s->error, "Хаб не підтвердив запис");
  EXPECT_TRUE(m->synced().isEmpty());
}

TEST_F(Filing, ABriefOverFiveThousandCharactersIsReportedAsCut) {
  describeAll();
  const qint64 id = hub.add({{"day", "2025-03-14"}, {"t_from", "09:30"}});
  // The two sizes sit on either side of the limit, 5000 passing silently. Characters are counted,
  // not bytes: this letter takes two bytes in UTF-8, so even the accepted text is 10000 bytes
  // long.
  for (const int size : {5000, 5001}) {
    put(descFile(t, Kind::Short), QString(size, QChar(u'ї')).toUtf8());
    auto s = loaded();
    ASSERT_EQ(s->target, id);
    // Cleared each round so that the count belongs to this send alone.
    notes.posted.clear();
    test::waitDone(s->send(*m));
    ASSERT_EQ(notes.posted.size(), size > 5000 ? 1 : 0) << size;
    if (size > 5000) {
      EXPECT_EQ(notes.posted[0].title, "Внесено, але є обмеження");
      EXPECT_EQ(notes.posted[0].body, "Хаб обрізав короткий опис до 5000 знаків");
    }
  }
}

}  // namespace
}  // namespace nork::test
