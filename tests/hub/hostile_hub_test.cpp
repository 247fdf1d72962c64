// The hub transport against a stand-in that answers without end, too much,
// one byte at a time or with a huge error: every call ends in time, memory
// stays bounded and the next call is served as usual.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QTest>
#include <QThread>

#include <functional>

#include <sys/resource.h>

#include "bounded_wait.h"
#include "core/globals.h"
#include "hub/hub_audio.h"
#include "hub_fixture.h"
#include "net/hub_login.h"
#include "portable/portable.h"
#include "portable/portable_call.h"
#include "portable/upload.h"

namespace nork::test {
namespace {

// Resident memory of this process (client and stand-in both), in bytes.
qint64 statusBytes(const QByteArray& key) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key + ':'))
      return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong() * 1024;
  return -1;
}

qint64 residentBytes() {
  return statusBytes("VmRSS");
}

// Holds this process to `room` bytes of address space above what it maps now:
// a reply held whole in memory ends the test with bad_alloc instead of passing
// on a machine with memory to spare. The sanitizers map far more than any
// limit allows, so there the limit is left off.
class MemoryLimit {
 public:
  explicit MemoryLimit(qint64 room) {
#if !defined(__SANITIZE_ADDRESS__)
    ::getrlimit(RLIMIT_AS, &saved_);
    rlimit limit = saved_;
    limit.rlim_cur = rlim_t(statusBytes("VmSize") + room);
    set_ = ::setrlimit(RLIMIT_AS, &limit) == 0;
#endif
  }
  ~MemoryLimit() {
    if (set_) ::setrlimit(RLIMIT_AS, &saved_);
  }
  MemoryLimit(const MemoryLimit&) = delete;
  MemoryLimit& operator=(const MemoryLimit&) = delete;

 private:
  rlimit saved_{};
  bool set_ = false;
};

class HostileHub : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(stub.isListening());
    installHubGlobals(home, "kalyn", stub.apiBase());
    QDir().mkpath(QFileInfo(globals().hubSecret).path());
    QFile secret(globals().hubSecret);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret\n");
    saved = hubLimits();
    quick.idleMs = 1500;
    quick.deadlineMs = 2500;
    quick.maxReplyBytes = 4 << 20;
    setHubLimits(quick);
  }
  void TearDown() override { setHubLimits(saved); }

  TempHome home;
  HubStub stub;
  HubLimits saved;
  HubLimits quick;
};

TEST_F(HostileHub, EveryCallEndsInTimeWithinMemoryAndTheNextOneIsServed) {
  const QString timedOut = QStringLiteral("Хаб не відповів вчасно");
  const QString tooLarge = QStringLiteral("Відповідь Хабу завелика");
  const HubReply silent = HubReply::gated("never opened");
  const struct {
    const char* name;
    HubReply reply;
    QString error;
  } cases[] = {
      {"endless body", HubReply::endlessBody(), tooLarge},
      {"1.5 GB declared", HubReply::hugeBody(qint64(1536) << 20), tooLarge},
      {"one byte every 200 ms", HubReply::drip(200), timedOut},
      {"silent", silent, timedOut},
      {"20 MB error text", HubReply::hugeError(20 << 20), tooLarge},
  };
  const qint64 before = residentBytes();
  ASSERT_GT(before, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stub.clearScript();
    stub.on("/api/nork_meta", c.reply);
    // A size case must end at the cap, not at the deadline, even on a slow machine.
    HubLimits limits = quick;
    limits.deadlineMs = c.error == timedOut ? 2500 : 30000;
    setHubLimits(limits);
    QElapsedTimer clock;
    clock.start();
    const HubOutcome out = callHub("nork_meta");
    ASSERT_TRUE(out.error);
    EXPECT_EQ(out.error->code(), HubError::Transport);
    EXPECT_EQ(out.errorText(), c.error.toStdString());
    // The overall deadline, with room for a slow machine.
    EXPECT_LT(clock.elapsed(), limits.deadlineMs + 3000);
    EXPECT_LT(residentBytes() - before, qint64(100) << 20) << "a reply is never held whole";

    // The next call runs under the ordinary limits: the stand-in may still be
    // winding down the stream it was cut off from.
    setHubLimits(saved);
    stub.clearScript();
    stub.on("/api/nork_meta", HubReply::json(QJsonObject{{"ok", true}}));
    const HubOutcome next = callHub("nork_meta");
    ASSERT_FALSE(next.error) << next.errorText();
    EXPECT_EQ(*next.body, QByteArray(R"({"ok":true})"));
  }
}

// A long text on a slow line takes longer than either limit and still
// arrives: its bytes keep going out, and once they are, the answer comes in time.
// Once the last byte is handed over, the loopback's own buffers still hold up
// to a few megabytes of it (2.7 MB measured), which the line drains before
// the stand-in can answer: under the answer's limit at a third of the line's
// rate, as a busy machine's timers let the line run, with the answer's
// reading on top. The body is long enough to outlast the limit at full rate.
TEST_F(HostileHub, ALongBodyOnASlowLineStillArrives) {
  HubLimits limits = quick;
  limits.idleMs = 5000;
  limits.deadlineMs = 10000;
  setHubLimits(limits);
  installHubGlobals(home, "kalyn", stub.slowApiBase(1 << 20));
  stub.on("/api/nork_meeting", HubReply::json(QJsonObject{{"meeting", QJsonObject{}}}));
  const QString transcript(6 << 20, QChar(u'ї'));  // 12 MB as UTF-8

  QElapsedTimer clock;
  clock.start();
  const HubOutcome out = callHub("nork_meeting", QJsonObject{{"id", 5}, {"transcript", transcript}});
  ASSERT_FALSE(out.error) << out.errorText();
  EXPECT_GT(clock.elapsed(), limits.deadlineMs) << "the line was not slow enough to show anything";
  const QList<HubRequest> sent = stub.requestsTo("/api/nork_meeting");
  ASSERT_EQ(sent.size(), 1);
  EXPECT_EQ(sent.first().json().value("transcript").toString().size(), transcript.size());
}

TEST_F(HostileHub, AnErrorTextIsCutForDisplay) {
  const QString longText = QString(5000, QChar(u'ї'));
  stub.on("/api/nork_meta", HubReply::error(longText, 500));
  const HubOutcome out = callHub("nork_meta");
  ASSERT_TRUE(out.error);
  EXPECT_EQ(out.error->code(), HubError::Status);
  EXPECT_EQ(out.error->text(), longText.left(300) + QStringLiteral("…"));

  // A short text stays whole.
  stub.on("/api/nork_meta", HubReply::error(QStringLiteral("Немає доступу"), 403));
  EXPECT_EQ(callHub("nork_meta").errorText(), "Немає доступу");

  // One streamed near the size limit is still only a line.
  stub.on("/api/nork_meta", HubReply::hugeError(1 << 20));
  const HubOutcome huge = callHub("nork_meta");
  ASSERT_TRUE(huge.error);
  EXPECT_EQ(huge.error->text(), QString(300, 'x') + QStringLiteral("…"));
}

// One reader of hub replies: the path the hostile answer comes on, what it does
// with it, and what it says when it gives up. Every other path answers as usual.
struct Reader {
  const char* name;
  QString path;
  std::function<QCoro::Task<QString>()> run;
  QString expected;
};

// Coroutines take their values as parameters: a lambda's captures would be
// gone by the time it resumes.
QCoro::Task<QString> failureOf(QCoro::Task<Result<QString>> task) {
  const Result<QString> out = co_await std::move(task);
  co_return out.error();
}

QCoro::Task<QString> hubFailure(QString action) {
  try {
    co_await hub(action);
  } catch (const HubError& e) {
    co_return e.text();
  }
  co_return QString();
}

QCoro::Task<QString> callFailure(QString action, AuthHeader auth) {
  const Result<QJsonObject> r = co_await Portable::call(action, QJsonObject{}, auth);
  co_return r.error();
}

QCoro::Task<QString> uploadOutcome(QString audio) {
  co_await Portable::upload();
  co_return QFile::exists(audio) ? QStringLiteral("аудіо лишилося") : QStringLiteral("аудіо зникло");
}

QString waitText(QCoro::Task<QString> task) {
  std::optional<QString> out;
  test::waitDone([&]() -> QCoro::Task<> { out = co_await std::move(task); }());
  return out.value_or(QStringLiteral("(not finished)"));
}

// A reply without end and one that declares 1.5 GB, to every reader of hub
// replies, under a memory limit. While the endless one streams, the main
// thread is held busy for seconds, as a long reload would hold it: nothing
// may pile up meanwhile.
TEST_F(HostileHub, NoReaderHoldsAnEndlessOrHugeReplyInMemory) {
  HubLimits limits = quick;
  limits.deadlineMs = 60000;
  setHubLimits(limits);
  setHubAudioLimits({60000, qint64(8) << 20});
  // Each round refuses the upload on purpose; its back-off must not skip the next.
  setUploadRetryStart(std::chrono::milliseconds(0));
  const auto restore = qScopeGuard([] { setUploadRetryStart(uploadRetryStart); });
  const AuthHeader auth{"X-NORK-Secret", "secret"};
  const QString audio = globals().audioDir + "/20260307 103000 — Бюджет.m4a";
  const QString stem = "2026-03-07 10-30 — Бюджет";
  const QList<Reader> readers{
      {"every hub action", "/api/nork_meta", [] { return hubFailure("nork_meta"); },
       "Відповідь Хабу завелика"},
      {"the worker's call", "/api/nork_record", [auth] { return callFailure("nork_record", auth); },
       hubSilentText()},
      {"the login", "/api/nork_login", [] { return failureOf(sendLogin("olia", "пароль")); },
       "Хаб не відповів — перевірте інтернет"},
      {"the audio upload's answer", "/api/nork_audio", [audio] { return uploadOutcome(audio); },
       "аудіо лишилося"},
      {"the audio download", "/api/nork_audio_get",
       [] { return failureOf(fetchHubAudio(QStringLiteral("20260307 103000 — Бюджет.m4a"))); },
       "Запис із Хабу завеликий"},
  };
  const auto lay = [&] {
    home.write(QDir(home.path()).relativeFilePath(audio), QByteArray(100000, 'a'));
    home.write(QDir(home.path()).relativeFilePath(globals().folder + "/" + stem + ".txt"), "Текст\n");
    home.write(QDir(home.path()).relativeFilePath(globals().dataRoot + "/done.tsv"),
               (QFileInfo(audio).fileName() + "\t" + stem + "\n").toUtf8());
    stub.on("/api/nork_record", HubReply::json(QJsonObject{{"id", 41}}));
  };
  // Every reader once as it should go, so that the threads and buffers a
  // first call makes are in place before the limit.
  lay();
  stub.on("/api/nork_meta", HubReply::json(QJsonObject{{"ok", true}}));
  stub.on("/api/nork_login", HubReply::error("Невірний пароль", 403));
  stub.on("/api/nork_audio", HubReply::json(QJsonObject{{"sha", "0"}}));
  stub.on("/api/nork_audio_get", HubReply::raw(200, "ID3", "audio/mp4"));
  for (const Reader& r : readers) waitText(r.run());

  const MemoryLimit limit(qint64(384) << 20);
  for (const bool endless : {true, false}) {
    for (const Reader& r : readers) {
      SCOPED_TRACE(std::string(r.name) + (endless ? ", endless" : ", 1.5 GB declared"));
      stub.clearScript();
      lay();
      stub.on(r.path, endless ? HubReply::endlessBody() : HubReply::hugeBody(qint64(1536) << 20));
      stub.clearRequests();
      QElapsedTimer clock;
      clock.start();
      QCoro::Task<QString> task = r.run();
      ASSERT_TRUE(QTest::qWaitFor([&] { return !stub.requestsTo(r.path).isEmpty(); }, 20000));
      if (endless) QThread::msleep(3000);
      EXPECT_EQ(waitText(std::move(task)), r.expected);
      EXPECT_LT(clock.elapsed(), 40000);
    }
  }
}

}  // namespace
}  // namespace nork::test
