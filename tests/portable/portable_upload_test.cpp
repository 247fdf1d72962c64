// The worker's own hub call and the upload queue, against a loopback hub:
// what each request carries, in which order, and when the local audio goes.
#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>
#include <algorithm>

#include "bounded_wait.h"
#include "core/globals.h"
#include "net/auth_store.h"
#include "portable/portable.h"
#include "portable/portable_call.h"
#include "portable/portable_paths.h"
#include "portable/upload.h"
#include "support/file_fixture.h"
#include "support/hub_stub.h"
#include "support/machine_pace.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

const QString kStem = QStringLiteral("2026-03-07 10-30 — Бюджет");
const QString kAudio = QStringLiteral("20260307 103000 — Бюджет.m4a");

Result<QJsonObject> callNow(const QString& action, const QJsonObject& body, const AuthHeader& auth) {
  std::optional<Result<QJsonObject>> out;
  test::waitDone([&]() -> QCoro::Task<> { out.emplace(co_await Portable::call(action, body, auth)); }());
  return *out;
}

class PortableUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn", hub.apiBase());
    home.write(rel(authFile()), R"({"token":"tok-1","company":"kalyn","name":"Оля","login":"olia"})");
    // No wait after a refusal, unless a test looks at the wait.
    setUploadRetryStart(std::chrono::milliseconds(0));
  }
  void TearDown() override { setPortableLimits(PortableLimits{}); }
  void upload() { test::waitDone(Portable::upload()); }

  QString rel(const QString& path) const { return path.mid(home.path().size() + 1); }
  QString audioPath(const QString& name = kAudio) const { return globals().audioDir + "/" + name; }
  QString queue() const { return globals().dataRoot + "/done.tsv"; }
  QByteArray queueBytes() const {
    QFile f(queue());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  // An entry with its audio (`bytes`) and its transcript in place.
  void enqueue(const QByteArray& bytes = QByteArray(300000, 'a')) {
    home.write(rel(audioPath()), bytes);
    home.write(rel(globals().folder + "/" + kStem + ".txt"), "Текст наради\n");
    home.write(rel(queue()), (kAudio + "\t" + kStem + "\n").toUtf8());
  }
  static QString shaOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
  }
  void scriptHub(const QString& audioSha, int audioStatus = 200, int meetingStatus = 200) {
    hub.on("/api/nork_record", HubReply::json(QJsonObject{{"id", 41}}));
    hub.on("/api/nork_audio", HubReply::json(QJsonObject{{"sha", audioSha}}, audioStatus));
    hub.on("/api/nork_meeting", HubReply::json(QJsonObject{{"ok", true}}, meetingStatus));
  }
  QStringList paths() const {
    QStringList out;
    for (const HubRequest& r : hub.requests()) out << r.path;
    return out;
  }

  HubStub hub;
  TempHome home;
};

TEST_F(PortableUploadTest, CallSendsFixedHeadersAndRejectsAnythingButAnObject) {
  struct Case {
    const char* name;
    HubReply reply;
    bool ok;
    QString error;
  };
  const QList<Case> cases = {
      {"object", HubReply::json(QJsonObject{{"id", 5}}), true, {}},
      {"array", HubReply::json(QJsonArray{}), false, hubRefusedText()},
      {"500 with error", HubReply::error("зламано", 500), false, hubRefusedText()},
      {"not json", HubReply::raw(200, "ok?", "application/json"), false, hubRefusedText()},
      {"no answer", HubReply::drop(), false, hubSilentText()},
  };
  const AuthHeader auth{"X-NORK-Token", "tok-1"};
  for (const Case& c : cases) {
    hub.clearRequests();
    hub.on("/api/nork_x", c.reply);
    const Result<QJsonObject> got = callNow("nork_x", QJsonObject{}, auth);
    EXPECT_EQ(got.ok(), c.ok) << c.name;
    EXPECT_EQ(got.error(), c.error) << c.name;
    // The reply's own error text never surfaces.
    EXPECT_FALSE(got.error().contains("зламано")) << c.name;
    ASSERT_FALSE(hub.requests().isEmpty()) << c.name;
    const HubRequest r = hub.requests().first();
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.body, "{}") << c.name;
    EXPECT_EQ(r.header("Content-Type"), "application/json");
    EXPECT_EQ(r.header("Cookie"), "ne=yxjuy");
    EXPECT_EQ(r.header("X-NORK-Token"), "tok-1");
  }
}

// The hub may have acted before the connection dropped: a call, such as the
// one that makes the hub meeting, is never sent a second time.
TEST_F(PortableUploadTest, ACallWhoseConnectionDropsIsNotSentAgain) {
  hub.onceOn("/api/nork_record", HubReply::drop());
  hub.on("/api/nork_record", HubReply::json(QJsonObject{{"id", 41}}));
  const Result<QJsonObject> got =
      callNow("nork_record", recordBody(kStem), AuthHeader{"X-NORK-Token", "tok-1"});
  EXPECT_EQ(got.error(), hubSilentText());
  QTest::qWait(300);  // a resend, if one were coming, would be here by now
  EXPECT_EQ(hub.requestsTo("/api/nork_record").size(), 1);
}

TEST_F(PortableUploadTest, RecordBodyFromTheStem) {
  struct Case {
    QString stem, day, from;
  };
  for (const Case& c : QList<Case>{{kStem, "2026-03-07", "10:30"},
                                   {"2026-03-07 10-30 — Запис Nork 103000", "2026-03-07", "10:30"},
                                   {"нарада", "нарада", ""}}) {
    const QJsonObject body = recordBody(c.stem);
    EXPECT_EQ(body, QJsonObject({{"key", c.stem}, {"day", c.day}, {"t_from", c.from}}))
        << c.stem.toStdString();
  }
}

TEST_F(PortableUploadTest, ThreeStepsInOrderThenTheLocalAudioGoes) {
  const QByteArray audio(300000, 'a');
  enqueue(audio);
  scriptHub(shaOf(audio));

  test::waitDone(Portable::upload());

  EXPECT_EQ(paths(), QStringList({"/api/nork_record", "/api/nork_audio", "/api/nork_meeting"}));
  const QList<HubRequest> r = hub.requests();
  ASSERT_EQ(r.size(), 3);
  EXPECT_EQ(r[0].json(), recordBody(kStem));
  EXPECT_EQ(r[1].body, audio) << "the file's bytes, unchanged";
  EXPECT_EQ(r[1].header("Content-Type"), "application/octet-stream");
  EXPECT_EQ(r[1].header("Cookie"), "ne=yxjuy");
  EXPECT_EQ(r[1].header("X-NORK-Token"), "tok-1");
  EXPECT_EQ(r[1].query.queryItemValue("key", QUrl::FullyDecoded), kStem);
  EXPECT_EQ(r[1].query.queryItemValue("sha"), shaOf(audio));
  EXPECT_EQ(r[1].query.queryItemValue("ext"), "m4a");
  EXPECT_TRUE(r[1].rawQuery.startsWith("key=")) << r[1].rawQuery.toStdString();
  EXPECT_LT(r[1].rawQuery.indexOf("&sha="), r[1].rawQuery.indexOf("&ext="));
  EXPECT_EQ(r[2].json(), QJsonObject({{"id", 41}, {"transcript", "Текст наради\n"}}));

  EXPECT_FALSE(QFile::exists(audioPath()));
  EXPECT_TRUE(QFile::exists(globals().folder + "/" + kStem + ".txt"));
  EXPECT_EQ(queueBytes(), "");
}

// A refused audio stays, and the next try sends it into the hub meeting made
// the first time instead of making another.
TEST_F(PortableUploadTest, AudioStaysUnlessConfirmedAndTheNextTryReusesItsHubMeeting) {
  const QByteArray audio(1000, 'b');
  struct Case {
    const char* name;
    QString sha;
    int status;
  };
  const QByteArray kept = (kAudio + "\t" + kStem + "\t41\n").toUtf8();
  for (const Case& c : QList<Case>{{"500 echoing the digest", shaOf(audio), 500},
                                   {"200 with another digest", shaOf("other"), 200},
                                   {"413 refusing the body", shaOf(audio), 413}}) {
    hub.clearRequests();
    enqueue(audio);
    scriptHub(c.sha, c.status);

    upload();
    EXPECT_EQ(paths(), QStringList({"/api/nork_record", "/api/nork_audio"})) << c.name;
    EXPECT_TRUE(QFile::exists(audioPath())) << c.name;
    EXPECT_EQ(queueBytes(), kept) << c.name;

    hub.clearRequests();
    upload();
    EXPECT_EQ(paths(), QStringList({"/api/nork_audio"})) << c.name;
    EXPECT_EQ(queueBytes(), kept) << c.name;
  }
  hub.clearRequests();
  scriptHub(shaOf(audio));
  upload();
  EXPECT_EQ(paths(), QStringList({"/api/nork_audio", "/api/nork_meeting"}));
  EXPECT_EQ(hub.requests().last().json().value("id"), 41);
  EXPECT_EQ(queueBytes(), "");
}

// The hub took the record and the audio but refused the transcript: the local
// audio goes, the line keeps the hub meeting, the next pass leaves it alone,
// and a later try sends the transcript alone, into the same meeting.
TEST_F(PortableUploadTest, ARefusedTranscriptWaitsAndThenGoesAloneIntoTheSameMeeting) {
  setUploadRetryStart(uploadRetryStart);
  const QByteArray audio(1000, 'c');
  enqueue(audio);
  scriptHub(shaOf(audio), 200, 500);

  upload();
  EXPECT_EQ(paths(), QStringList({"/api/nork_record", "/api/nork_audio", "/api/nork_meeting"}));
  EXPECT_FALSE(QFile::exists(audioPath())) << "the hub holds the recording";
  EXPECT_EQ(queueBytes(), (kAudio + "\t" + kStem + "\t41\n").toUtf8());

  hub.clearRequests();
  scriptHub(shaOf(audio));
  upload();
  EXPECT_TRUE(hub.requests().isEmpty()) << "nothing is uploaded again on the next pass";

  // The wait is over.
  setUploadRetryStart(std::chrono::milliseconds(0));
  upload();
  EXPECT_EQ(paths(), QStringList({"/api/nork_meeting"}));
  EXPECT_EQ(hub.requests().first().json(), QJsonObject({{"id", 41}, {"transcript", "Текст наради\n"}}));
  EXPECT_EQ(queueBytes(), "");
}

TEST_F(PortableUploadTest, TheWaitAfterRefusalsDoublesFromTenSecondsUpToFourHours) {
  using std::chrono::milliseconds;
  const struct {
    int refusals;
    qint64 ms;
  } cases[] = {
      {1, 10000}, {2, 20000}, {3, 40000}, {11, 10240000}, {12, 4 * 3600 * 1000}, {1000, 4 * 3600 * 1000}};
  for (const auto& c : cases) EXPECT_EQ(uploadRetryDelay(c.refusals).count(), c.ms) << c.refusals;
}

TEST_F(PortableUploadTest, QueueLinesKeepTheHubMeetingAsTheHubNamedIt) {
  const struct {
    QString line;
    bool ok;
    std::optional<QJsonValue> id;
  } cases[] = {
      {kAudio + "\t" + kStem, true, std::nullopt},
      {kAudio + "\t" + kStem + "\t41", true, QJsonValue(41)},
      {kAudio + "\t" + kStem + "\t\"a\\tb\"", true, QJsonValue("a\tb")},
      {kAudio + "\t" + kStem + "\tнемає", false, std::nullopt},
      {kAudio + "\t" + kStem + "\t1\t2", false, std::nullopt},
      {"../x.m4a\t" + kStem, false, std::nullopt},
      {kAudio, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line.toStdString());
    const std::optional<UploadEntry> entry = parseUploadLine(c.line);
    ASSERT_EQ(entry.has_value(), c.ok);
    if (!entry) continue;
    EXPECT_EQ(entry->stem, kStem);
    EXPECT_EQ(entry->id, c.id);
    EXPECT_EQ(uploadLine(*entry), c.line);
  }
}

// A long recording on a slow line: the upload lasts longer than either limit,
// and it finishes because its bytes keep moving. Once the last byte is handed
// over, the loopback's own buffers still hold a few megabytes of it; the rate
// drains them well within the answer's limit, and the body outlasts it. A
// slow machine stretches the limits and slows the line alike: a loaded core
// can hold the stand-in hub still for longer than 3 s.
TEST_F(PortableUploadTest, AnUploadSlowerThanEveryLimitFinishesWhileItsBytesKeepMoving) {
  const double stretch = std::clamp(test::machineStretch(), 1.0, 4.0);
  const auto stretched = [stretch](int ms) { return int(ms * stretch); };
  PortableLimits quick;
  quick.call = {stretched(3000), stretched(4000)};
  quick.audio = quick.call;
  setPortableLimits(quick);
  home.installGlobals("kalyn", hub.slowApiBase(qint64((2 << 20) / stretch)));
  const QByteArray audio(12 << 20, 'd');
  enqueue(audio);
  scriptHub(shaOf(audio));

  QElapsedTimer clock;
  clock.start();
  upload();
  EXPECT_EQ(paths(), QStringList({"/api/nork_record", "/api/nork_audio", "/api/nork_meeting"}));
  EXPECT_EQ(hub.requestsTo("/api/nork_audio").value(0).body.size(), audio.size());
  EXPECT_FALSE(QFile::exists(audioPath()));
  EXPECT_EQ(queueBytes(), "");
  EXPECT_GT(clock.elapsed(), stretched(4000)) << "the line was not slow enough to show anything";
}

TEST_F(PortableUploadTest, QueueLinesThatCannotBeSentAndTheFileLeftAlone) {
  scriptHub(shaOf("x"));
  struct Case {
    const char* name;
    QByteArray queue;
    bool login;
    QByteArray after;
  };
  const QByteArray good = (kAudio + "\t" + kStem + "\n").toUtf8();
  const QList<Case> cases = {
      {"only blank lines", "\n\n", true, "\n\n"},
      {"only malformed lines", "a\tb\tc\nnone\n", true, ""},
      {"audio missing", "gone.m4a\t2026-03-07 10-30 — Х\n", true, ""},
      {"no login", good, false, good},
  };
  for (const Case& c : cases) {
    hub.clearRequests();
    home.write(rel(audioPath()), "x");
    home.write(rel(queue()), c.queue);
    if (!c.login) QFile::remove(authFile());
    test::waitDone(Portable::upload());
    EXPECT_EQ(queueBytes(), c.after) << c.name;
    EXPECT_TRUE(hub.requests().isEmpty()) << c.name;
  }
}

// Names in done.tsv become paths: the audio's in the audio folder, the stem's
// in the transcript folder. A planted "../" or absolute name sends nothing from
// outside the data folder, leaves the queue with a log line, and the good
// line beside it goes as usual.
TEST_F(PortableUploadTest, AQueueNameThatLeadsOutOfItsFolderSendsNothing) {
  const QByteArray secret = "Таємний текст поза теками Nork";
  const QString outside = home.write("поза межами/Нарада.txt", secret);
  home.write("поза межами/аудіо.m4a", QByteArray(1000, 's'));
  const QString outStem = QFileInfo(outside).completeBaseName();
  const QList<QByteArray> planted = {
      // A stem that climbs out of the transcript folder to a text beside the data.
      (kAudio + "	../../../поза межами/" + outStem).toUtf8(),
      // An absolute stem.
      (kAudio + "	" + home.file("поза межами/") + outStem).toUtf8(),
      // An audio name that climbs out of the audio folder.
      ("../../../поза межами/аудіо.m4a	" + kStem).toUtf8(),
      // An absolute audio name.
      (home.file("поза межами/аудіо.m4a") + "	" + kStem).toUtf8(),
  };
  QStringList logged;
  static QStringList* sink = nullptr;
  sink = &logged;
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { sink->append(text); });

  const QByteArray audio(1000, 'a');
  for (const QByteArray& line : planted) {
    SCOPED_TRACE(line.toStdString());
    hub.clearRequests();
    logged.clear();
    enqueue(audio);
    home.write(rel(queue()), line + "\n" + (kAudio + "\t" + kStem + "\n").toUtf8());
    scriptHub(shaOf(audio));
    test::waitDone(Portable::upload());

    for (const HubRequest& r : hub.requests()) {
      EXPECT_FALSE(r.body.contains(secret)) << r.path.toStdString();
      EXPECT_FALSE(r.body.contains(QByteArray(1000, 's'))) << r.path.toStdString();
      EXPECT_NE(r.json().value("key").toString(), outStem);
    }
    // The good line went whole, the planted one left the queue.
    EXPECT_EQ(paths(), QStringList({"/api/nork_record", "/api/nork_audio", "/api/nork_meeting"}));
    EXPECT_EQ(queueBytes(), "");
    EXPECT_EQ(logged.filter("upload queue").size(), 1) << logged.join(" | ").toStdString();
  }
  qInstallMessageHandler(previous);
  EXPECT_EQ(bytesOf(outside), secret);
  EXPECT_TRUE(QFile::exists(home.file("поза межами/аудіо.m4a")));
}

}  // namespace
}  // namespace nork::test
