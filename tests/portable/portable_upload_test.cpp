// The worker's own hub call and the upload queue, against a loopback hub:
// what each request carries, in which order, and when the local audio goes.
#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

#include "core/globals.h"
#include "portable/portable.h"
#include "portable/portable_call.h"
#include "portable/portable_paths.h"
#include "portable/upload.h"
#include "support/file_fixture.h"
#include "support/hub_stub.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

const QString kStem = QStringLiteral("2026-03-07 10-30 — Бюджет");
const QString kAudio = QStringLiteral("20260307 103000 — Бюджет.m4a");

Result<QJsonObject> callNow(const QString& action, const QJsonObject& body, const AuthHeader& auth) {
  std::optional<Result<QJsonObject>> out;
  QCoro::waitFor([&]() -> QCoro::Task<> { out.emplace(co_await Portable::call(action, body, auth)); }());
  return *out;
}

class PortableUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.installGlobals("kalyn", hub.apiBase());
    home.write(rel(authFile()), R"({"token":"tok-1","company":"kalyn","name":"Оля","login":"olia"})");
  }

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

  QCoro::waitFor(Portable::upload());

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

TEST_F(PortableUploadTest, AudioStaysUnlessConfirmedWithStatus200AndItsDigest) {
  const QByteArray audio(1000, 'b');
  struct Case {
    const char* name;
    QString sha;
    int status;
  };
  for (const Case& c : QList<Case>{{"500 echoing the digest", shaOf(audio), 500},
                                   {"200 with another digest", shaOf("other"), 200}}) {
    hub.clearRequests();
    enqueue(audio);
    scriptHub(c.sha, c.status);

    QCoro::waitFor(Portable::upload());

    EXPECT_EQ(paths(), QStringList({"/api/nork_record", "/api/nork_audio"})) << c.name;
    EXPECT_TRUE(QFile::exists(audioPath())) << c.name;
    EXPECT_EQ(queueBytes(), (kAudio + "\t" + kStem + "\n").toUtf8()) << c.name;
  }
}

TEST_F(PortableUploadTest, FailedTranscriptIsSentAgainWithTheWholeEntry) {
  const QByteArray audio(1000, 'c');
  enqueue(audio);
  scriptHub(shaOf(audio), 200, 500);

  QCoro::waitFor(Portable::upload());
  EXPECT_TRUE(QFile::exists(audioPath()));
  EXPECT_EQ(queueBytes(), (kAudio + "\t" + kStem + "\n").toUtf8());

  hub.clearRequests();
  scriptHub(shaOf(audio));
  QCoro::waitFor(Portable::upload());
  EXPECT_EQ(paths(), QStringList({"/api/nork_record", "/api/nork_audio", "/api/nork_meeting"}));
  EXPECT_FALSE(QFile::exists(audioPath()));
  EXPECT_EQ(queueBytes(), "");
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
    QCoro::waitFor(Portable::upload());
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
    QCoro::waitFor(Portable::upload());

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
