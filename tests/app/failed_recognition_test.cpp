// A meeting whose recognition failed holds only the transcriber's failure
// text: no AI job reads it, whoever starts one, and the hub gets nothing of
// it. Once it is recognised it is taken like any new meeting.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QTest>

#include "ai/descriptions.h"
#include "bounded_wait.h"
#include "core/constants.h"
#include "hub_meetings.h"
#include "library/pending_audio.h"
#include "model/model_ai.h"
#include "model/model_forming.h"
#include "model/model_shaping.h"
#include "model_fixture.h"
#include "standin.h"

namespace nork::test {
namespace {

const QString kFailed = QStringLiteral("2026-03-07 11-00 — Запис Nork 110000");
const QString kHeard = QStringLiteral("2026-03-07 12-00 — Бюджет на квартал");
const QByteArray kText = "[00:00:05] Говоримо про бюджет.\n[00:10:00] Далі про людей.\n";
const QByteArray kMarks =
    R"([{"id":"T1","kind":"task","t":5},{"id":"S1","kind":"section","t":0,"text":"Вступ"},)"
    R"({"id":"S2","kind":"section","t":600}])";

class FailedRecognition : public ModelFixture {
 protected:
  FailedRecognition() : ModelFixture("kalyn") {}

  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    hubBase_ = stub.apiBase();
    ModelFixture::SetUp();
    put(g().hubSecret, "secret\n");
  }

  // A meeting with marks of tasks and sections, as a recording leaves them.
  QString meeting(const QString& stem, const QByteArray& text) {
    put(g().marksDir + "/" + stem + ".json", kMarks);
    return transcriber.transcript(stem, text);
  }
  QString failed(const QString& stem) { return meeting(stem, failedTranscriptText.toUtf8()); }

  // Any request to the hub that carries the failure text or the failed stem.
  QStringList sentOfFailed() const {
    QStringList found;
    for (const HubRequest& r : stub.requests()) {
      const QString body = QString::fromUtf8(r.body);
      if (body.contains(failedTranscriptText.trimmed()) || body.contains(kFailed)) found << r.path;
    }
    return found;
  }

  HubStub stub;
  HubMeetings hub{stub};
};

TEST(RecognitionFailed, OnlyTheFailureTextCounts) {
  TempHome home;
  const QByteArray text = failedTranscriptText.toUtf8();
  struct Case {
    const char* what;
    QByteArray bytes;
    bool failed;
  };
  const QList<Case> cases{
      {"as the worker writes it", text, true},
      {"with a carriage return", text.chopped(1) + "\r\n", true},
      {"without its line end", text.chopped(1), true},
      {"a real transcript", "Запис почався о десятій, аудіо збережено.\n", false},
      {"the text and more", text + "Потім дописали.\n", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    const QString path = home.write("Транскрибації/нарада.txt", c.bytes);
    EXPECT_EQ(recognitionFailed(path), c.failed) << c.what;
    EXPECT_EQ(recognitionFailed(path, c.bytes.size()), c.failed) << c.what;
  }
  EXPECT_FALSE(recognitionFailed(home.file("Транскрибації/немає.txt")));
}

TEST_F(FailedRecognition, TheReloadStartsNoJobForItUntilItIsRecognised) {
  const QString bad = failed(kFailed);
  meeting(kHeard, kText);
  m->reload();
  ASSERT_EQ(m->items().size(), 2);
  for (const QString& start : jobs->starts) EXPECT_FALSE(start.contains(kFailed)) << start.toStdString();
  EXPECT_TRUE(jobs->of("form").contains(kHeard + ".txt")) << "the other meeting's jobs run";

  // Recognised on a retry: its jobs start as for any new meeting.
  transcriber.transcript(kFailed, kText);
  jobs->starts.clear();
  m->reload();
  EXPECT_TRUE(jobs->of("form").contains(fileNameOf(bad)));
  EXPECT_TRUE(jobs->of("sections").contains(fileNameOf(bad)));
}

TEST_F(FailedRecognition, AJobStartedByHandNeverReachesTheTool) {
  StandIn tool = StandIn::install(g().claude, {StandIn::step("# Опис\n")});
  const QString bad = failed(kFailed);
  m->reload();

  EXPECT_FALSE(test::waitDone(describe(*m, bad, Kind::Short)));
  EXPECT_EQ(m->errors().value(key(bad, Kind::Short)), noTranscriptText());
  generate(*m, bad, Kind::Long);  // as a notification's button does
  test::waitDone(generateAll(*m, bad));
  test::waitDone(generateTasks(*m, bad));
  test::waitDone(formFromMarks(*m, bad));
  test::waitDone(makeSections(*m, bad));
  test::waitDone(shape(*m, bad));
  EXPECT_FALSE(QTest::qWaitFor([&] { return !tool.calls().isEmpty(); }, 300));
  EXPECT_TRUE(m->busy().isEmpty());
  EXPECT_TRUE(m->forming().isEmpty());
  EXPECT_TRUE(m->shaping().isEmpty());
  for (const Kind kind : Kind::allCases()) EXPECT_FALSE(QFile::exists(descFile(bad, kind)));

  // The same tool writes a real meeting's description.
  const QString heard = meeting(kHeard, kText);
  EXPECT_TRUE(test::waitDone(describe(*m, heard, Kind::Short)));
  EXPECT_EQ(tool.calls().size(), 1);
}

// Failed meetings are the newest, yet the cycle's pushes go to the one that
// has a text: they take none of its budget.
TEST_F(FailedRecognition, TheHubGetsNothingOfIt) {
  for (int i = 0; i < 4; ++i) failed(QStringLiteral("2026-03-0%1 11-00 — Запис Nork 110000").arg(i + 1));
  const QString bad = failed(kFailed);
  const QString heard = meeting(kHeard, kText);
  Transcriber::age_(heard, 7200);
  m->reload();
  ASSERT_EQ(m->items().size(), 6);

  test::waitDone(m->autoSync());
  ASSERT_EQ(stub.requestsTo("/api/nork_record").size(), 1);
  EXPECT_EQ(stub.requestsTo("/api/nork_record").first().json().value("key").toString(), kHeard);
  EXPECT_TRUE(m->synced().contains(fileNameOf(heard)));

  // Linked to a hub meeting and changed since: still nothing is sent.
  const qint64 id = hub.add({{"day", kFailed.left(10)}, {"key", kFailed}, {"title", "Нарада"}});
  m->markSynced(bad, SyncInfo{id,
                              "Нарада",
                              kFailed.left(10),
                              QDateTime::currentDateTimeUtc().addSecs(-600),
                              {},
                              hub.meeting(id).value("updated").toString(),
                              {}});
  Transcriber::age_(bad, 0);
  test::waitDone(m->pushMeeting(bad));
  test::waitDone(m->autoSync());
  EXPECT_EQ(sentOfFailed(), QStringList());
}

}  // namespace
}  // namespace nork::test
