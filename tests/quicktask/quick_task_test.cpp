// The quick task's side of the task-chat page: each request of the page and
// its reply, the hub calls against the loopback stand-in with what they send
// exactly, the login file they write and remove, and the spoken task's voice.
#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTest>

#include <sys/stat.h>

#include "bounded_wait.h"
#include "quicktask/quick_task.h"
#include "quicktask/task_dictation.h"
#include "quicktask/task_hub.h"
#include "support/hub_stub.h"
#include "support/scoped_env.h"
#include "support/scripted_dialogs.h"
#include "support/temp_home.h"

namespace nork::test {
namespace {

// What the panel was asked to do; the panel outlives every test of the
// process, as the quick task's own does.
struct PanelCalls {
  QStringList scripts;
  int placed = 0;
  int closed = 0;
};
PanelCalls& panelCalls() {
  static PanelCalls calls;
  return calls;
}

class RecordingPanel : public TaskPanelView {
 public:
  void show() override {}
  void place() override { ++panelCalls().placed; }
  void close() override { ++panelCalls().closed; }
  void run(const QString& script) override { panelCalls().scripts << script; }
};

class StandInDictation : public TaskDictation {
 public:
  bool recording = false;
  bool working = false;
  QString current = "task";
  int started = 0;
  int finished = 0;
  bool on() const override { return recording; }
  bool busy() const override { return working; }
  QString mode() const override { return current; }
  void startTask() override { ++started; }
  void finish() override { ++finished; }
};

mode_t modeOf(const QString& path) {
  struct stat st;
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

QJsonObject parsed(const QByteArray& bytes) {
  return QJsonDocument::fromJson(bytes).object();
}

// A loopback address where nothing listens: every connection is refused.
QString deadAddress() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost)) return {};
  return QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
}

// The voice messages the hub got whole.
int voicesSent(const HubStub& hub) {
  int n = 0;
  for (const HubRequest& r : hub.requestsTo("/api/nork_chat"))
    n += r.method == "POST" &&
         QJsonDocument::fromJson(r.query.queryItemValue("j", QUrl::FullyDecoded).toUtf8())
                 .object()
                 .value("op") == "voice";
  return n;
}

// A WAV of `bytes` bytes in all.
QByteArray wavOf(qsizetype bytes) {
  QByteArray wav(bytes, '\x01');
  if (bytes >= 4) wav.replace(0, 4, "RIFF");
  return wav;
}

class QuickTaskTest : public ::testing::Test {
 protected:
  TempHome home;
  HubStub hub;
  ScopedEnv hubAddress{"NORK_TEST_SHOT_HUB", hub.base().toUtf8()};
  ScriptedDialogs dialogs;
  StandInDictation dictation;
  QuickTask task{dictation, [](QuickTask&) { return std::make_unique<RecordingPanel>(); }};

  void SetUp() override {
    ASSERT_TRUE(hub.isListening());
    task.show();
    panelCalls() = {};
  }
  void TearDown() override {
    // No voice is left waiting for the next test of the process.
    EXPECT_FALSE(task.pendingWav().has_value());
  }

  void logIn(const QString& token = "tk-1") {
    home.write("whisper/kalyn/auth.json", QJsonDocument(QJsonObject{{"token", token}}).toJson());
  }
  QJsonObject ask(const QJsonObject& request) { return test::waitDone(task.answer(request)); }
  // The page's request as the bridge takes it, from the hub's own page.
  void post(const QJsonValue& body, const QString& page = {}) {
    task.receive(QUrl(page.isEmpty() ? hub.base() + "/nork-chat.html" : page), body);
  }
  bool repliedTimes(int n) {
    return QTest::qWaitFor([&] { return panelCalls().scripts.size() >= n; }, 20000);
  }
};

TEST(QuickTaskVoice, SecondsOfAVoiceAreRoundedToTenthsHalvesUp) {
  const struct {
    qsizetype bytes;
    double secs;
  } cases[] = {{0, 0}, {44, 0}, {32044, 1.0}, {48044, 1.5}, {33644, 1.1}, {33643, 1.0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(taskVoiceSeconds(c.bytes), c.secs) << c.bytes;
}

// The page's answer comes as "window.__norkr(id, compact JSON)", by the
// request's id (0 when it has none), and only to the hub's own page.
TEST_F(QuickTaskTest, OnlyTheHubsOwnPageIsAnsweredByItsRequestsId) {
  post(QJsonObject{{"id", 7}, {"do", "size"}, {"w", 250}, {"h", 5000}});
  ASSERT_TRUE(repliedTimes(1));
  EXPECT_EQ(panelCalls().scripts.value(0), R"(window.__norkr(7, {"ok":true}))");
  EXPECT_EQ(task.size(), QSize(300, 3000));
  EXPECT_EQ(panelCalls().placed, 1);

  const QString others[] = {
      "http://127.0.0.2:" + QString::number(hub.port()) + "/nork-chat.html",      // another host
      "http://127.0.0.1:" + QString::number(hub.port() + 1) + "/nork-chat.html",  // another port
      "https://127.0.0.1:" + QString::number(hub.port()) + "/nork-chat.html",     // another scheme
      "data:text/html,offline",                                                   // the offline page
  };
  for (const QString& page : others) post(QJsonObject{{"id", 8}, {"do", "close"}}, page);
  post(QJsonArray{1, 2});
  post(QJsonObject{{"do", "nothing-like-it"}});
  // Answered in turn: once the last request is answered, any answer to the
  // ones before it would be there too.
  post(QJsonObject{{"id", 9}, {"do", "size"}, {"w", 320}, {"h", 400}});
  ASSERT_TRUE(repliedTimes(3));
  EXPECT_EQ(panelCalls().scripts.value(1), R"(window.__norkr(0, {"error":"невідома дія"}))");
  EXPECT_EQ(panelCalls().scripts.value(2), R"(window.__norkr(9, {"ok":true}))");
  EXPECT_EQ(panelCalls().scripts.size(), 3);
  EXPECT_EQ(panelCalls().closed, 0);
}

TEST_F(QuickTaskTest, EachActionDoesItsWorkAndAnswers) {
  const QJsonObject ok{{"ok", true}};
  const QJsonObject unknown{{"error", "невідома дія"}};
  const struct {
    const char* name;
    QJsonObject request;
    QJsonObject reply;
    QSize size;
  } sizes[] = {
      {"clamped up", {{"do", "size"}, {"w", 250}, {"h", 5000}}, ok, {300, 3000}},
      {"clamped down", {{"do", "size"}, {"w", 900}, {"h", 100}}, ok, {600, 240}},
      {"defaults", {{"do", "size"}, {"w", "wide"}}, ok, {400, 440}},
      {"inside", {{"do", "size"}, {"w", 512}, {"h", 600}}, ok, {512, 600}},
  };
  for (const auto& c : sizes) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ask(c.request), c.reply);
    EXPECT_EQ(task.size(), c.size);
  }
  EXPECT_EQ(panelCalls().placed, 4);

  const struct {
    QJsonValue url;
    bool opens;
  } links[] = {{"https://hub.example/задача/5", true},
               {"http://example.com/a?b=c", true},
               {"ftp://example.com/file", false},
               {"httpx://example.com", false},
               {"http-foo:bar", false},
               {"http://", false},
               {"http//example.com", false},
               {42, false}};
  for (const auto& c : links) {
    SCOPED_TRACE(c.url.toString().toStdString());
    dialogs.opened.clear();
    EXPECT_EQ(ask({{"do", "open"}, {"url", c.url}}), ok);
    EXPECT_EQ(dialogs.opened.size(), c.opens ? 1 : 0);
  }

  EXPECT_EQ(ask({{"do", "close"}}), ok);
  EXPECT_EQ(panelCalls().closed, 1);
  EXPECT_EQ(ask({{"do", 5}}), unknown);
  EXPECT_EQ(ask({}), unknown);
  EXPECT_EQ(ask({{"do", "Close"}}), unknown);
}

// "dictate" starts a task dictation only when the bar is idle; "dictate_stop"
// ends only a running one; both always answer {"ok": true}.
TEST_F(QuickTaskTest, DictationStartsOnlyWhenIdleAndStopsOnlyWhenRunning) {
  const QJsonObject ok{{"ok", true}};
  const struct {
    bool on, busy;
    int starts, finishes;
  } cases[] = {{false, false, 1, 0}, {true, false, 0, 1}, {false, true, 0, 0}, {true, true, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "on " << c.on << " busy " << c.busy);
    dictation.recording = c.on;
    dictation.working = c.busy;
    dictation.started = dictation.finished = 0;
    EXPECT_EQ(ask({{"do", "dictate"}}), ok);
    EXPECT_EQ(ask({{"do", "dictate_stop"}}), ok);
    EXPECT_EQ(dictation.started, c.starts);
    EXPECT_EQ(dictation.finished, c.finishes);
  }
}

// A chat message goes as percent-encoded JSON in the address, with the
// cookie, the token and no body; the hub's reply comes back with "rec".
TEST_F(QuickTaskTest, AChatMessageIsSentWithTheTokenAndComesBackWithRec) {
  EXPECT_EQ(ask({{"do", "chat"}, {"j", QJsonObject{{"op", "list"}}}}), QJsonObject({{"login", true}}));
  EXPECT_TRUE(hub.requests().isEmpty());

  logIn("tk — 1");
  hub.on("/api/nork_chat", HubReply::json(QJsonObject{{"items", QJsonArray{"а"}}, {"v", 3}}));
  const QJsonObject message{{"op", "send"}, {"text", "Купити папір & ручки — 2/3, «терміново»?"}};
  dictation.recording = true;
  EXPECT_EQ(ask({{"do", "chat"}, {"j", message}}),
            QJsonObject({{"items", QJsonArray{"а"}}, {"v", 3}, {"rec", true}}));
  ASSERT_EQ(hub.requests().size(), 1);
  const HubRequest sent = hub.requests().first();
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.path, "/api/nork_chat");
  EXPECT_EQ(parsed(sent.query.queryItemValue("j", QUrl::FullyDecoded).toUtf8()), message);
  // Nothing but letters and digits is left bare in the address.
  const QString bare = QString(sent.rawQuery).remove(QRegularExpression("%[0-9A-F]{2}")).mid(2);
  EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9]*$").match(bare).hasMatch()) << bare.toStdString();
  EXPECT_EQ(sent.header("Cookie"), "ne=yxjuy");
  EXPECT_EQ(sent.header("X-NORK-Token"), "tk — 1");
  EXPECT_EQ(sent.header("Content-Type"), "application/octet-stream");
  EXPECT_TRUE(sent.body.isEmpty());

  // "rec" only while a task dictation records.
  dictation.current = "text";
  EXPECT_EQ(ask({{"do", "chat"}}).value("rec"), false);
  EXPECT_EQ(parsed(hub.requests().last().query.queryItemValue("j", QUrl::FullyDecoded).toUtf8()),
            QJsonObject());
}

TEST_F(QuickTaskTest, EachFailureOfTheHubGivesThePageItsText) {
  const QString noLink = QStringLiteral("Немає звʼязку з Хабом");
  const struct {
    const char* name;
    HubReply reply;
    QJsonObject page;
    bool loginKept;
  } cases[] = {
      {"500, not JSON",
       HubReply::raw(500, "<html>упало</html>", "text/html"),
       {{"error", "Хаб відповів 500"}, {"rec", false}},
       true},
      {"400 with error",
       HubReply::error("Задачу не знайдено", 400),
       {{"error", "Задачу не знайдено"}, {"rec", false}},
       true},
      {"401, another error",
       HubReply::error("Прострочено", 401),
       {{"error", "Прострочено"}, {"rec", false}},
       true},
      {"403, no error",
       HubReply::json(QJsonObject{}, 403),
       {{"error", "Хаб відповів 403"}, {"rec", false}},
       true},
      {"200, not JSON", HubReply::raw(200, "ok", "text/plain"), {{"rec", false}}, true},
      {"no answer", HubReply::drop(), {{"error", noLink}, {"rec", false}}, true},
      {"403, no access",
       HubReply::error("Немає доступу", 403),
       {{"login", true}, {"error", "Немає доступу"}, {"rec", false}},
       false},
      {"401, no access",
       HubReply::error("Немає доступу", 401),
       {{"login", true}, {"error", "Немає доступу"}, {"rec", false}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logIn();
    hub.on("/api/nork_chat", c.reply);
    EXPECT_EQ(ask({{"do", "chat"}, {"j", QJsonObject{{"op", "list"}}}}), c.page);
    EXPECT_EQ(QFile::exists(taskAuthFile()), c.loginKept);
  }
  // With the login gone, the next chat asks for one and sends nothing.
  hub.clearRequests();
  EXPECT_EQ(ask({{"do", "chat"}}), QJsonObject({{"login", true}}));
  EXPECT_TRUE(hub.requests().isEmpty());
}

// A hub that never stops answering, or declares a body past all reason, is
// cut off at a small cap: the page hears there is no link, and the login stays.
TEST_F(QuickTaskTest, AnEndlessOrHugeReplyIsCutOff) {
  const QString noLink = QStringLiteral("Немає звʼязку з Хабом");
  const struct {
    const char* name;
    HubReply reply;
  } cases[] = {{"endless", HubReply::endlessBody()},
               {"1.5 GB declared", HubReply::hugeBody(qint64(1536) << 20)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    logIn();
    hub.on("/api/nork_chat", c.reply);
    EXPECT_EQ(ask({{"do", "chat"}, {"j", QJsonObject{{"op", "list"}}}}),
              QJsonObject({{"error", noLink}, {"rec", false}}));
    EXPECT_TRUE(QFile::exists(taskAuthFile()));
  }
}

// A login file that is a FIFO, or a link to a device that never ends, is no
// login: the chat asks for one at once and sends nothing.
TEST_F(QuickTaskTest, ALoginFileThatIsNoFileIsNoLogin) {
  QDir().mkpath(QFileInfo(taskAuthFile()).path());
  for (const char* kind : {"fifo", "/dev/zero"}) {
    SCOPED_TRACE(kind);
    QFile::remove(taskAuthFile());
    if (QByteArray(kind) == "fifo")
      ASSERT_EQ(::mkfifo(QFile::encodeName(taskAuthFile()).constData(), 0600), 0);
    else
      ASSERT_TRUE(QFile::link(kind, taskAuthFile()));
    EXPECT_FALSE(taskToken());
    hub.clearRequests();
    EXPECT_EQ(ask({{"do", "chat"}}), QJsonObject({{"login", true}}));
    EXPECT_TRUE(hub.requests().isEmpty());
  }
}

// A request id the page sends is a whole number a qint64 holds, else 0.
TEST_F(QuickTaskTest, AnIdOutOfRangeIsAnsweredAsNone) {
  const struct {
    double id;
    const char* want;
  } cases[] = {{1e300, "0"}, {-1e300, "0"}, {9.3e18, "0"},
               {2.5, "0"},   {-42, "-42"},  {9007199254740992.0, "9007199254740992"}};
  int n = 0;
  for (const auto& c : cases) {
    post(QJsonObject{{"id", c.id}, {"do", "size"}, {"w", 300}, {"h", 400}});
    ASSERT_TRUE(repliedTimes(++n));
    EXPECT_EQ(panelCalls().scripts.value(n - 1),
              QStringLiteral(R"(window.__norkr(%1, {"ok":true}))").arg(c.want))
        << c.id;
  }
}

// The login goes trimmed and lower-cased, without a token; the file keeps
// what the page gave, and only its owner can read it.
TEST_F(QuickTaskTest, ALoginIsSentTrimmedAndStoredAsTypedForTheOwnerOnly) {
  hub.on("/api/nork_login",
         HubReply::json(QJsonObject{{"token", "tk-9"}, {"user", QJsonObject{{"name", "Оля Коваль"}}}}));
  const mode_t before = ::umask(0);
  const QJsonObject reply = ask({{"do", "login"}, {"login", " \tOlya.K@Zur \t"}, {"password", " П@роль "}});
  ::umask(before);
  EXPECT_EQ(reply, QJsonObject({{"ok", true}}));
  ASSERT_EQ(hub.requests().size(), 1);
  const HubRequest sent = hub.requests().first();
  EXPECT_EQ(sent.path, "/api/nork_login");
  EXPECT_EQ(sent.json().value("login"), "olya.k@zur");
  EXPECT_EQ(sent.json().value("password"), " П@роль ");
  EXPECT_FALSE(sent.json().value("device").toString().isEmpty());
  EXPECT_EQ(sent.header("Content-Type"), "application/json");
  EXPECT_EQ(sent.header("Cookie"), "ne=yxjuy");
  EXPECT_FALSE(sent.hasHeader("X-NORK-Token"));

  QFile file(taskAuthFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(
      parsed(file.readAll()),
      QJsonObject(
          {{"token", "tk-9"}, {"company", "kalyn"}, {"name", "Оля Коваль"}, {"login", " \tOlya.K@Zur \t"}}));
  EXPECT_EQ(modeOf(taskAuthFile()), 0600u);
  EXPECT_EQ(taskToken(), "tk-9");
}

TEST_F(QuickTaskTest, ARefusedLoginLeavesTheStoredOneAlone) {
  logIn("old");
  const struct {
    const char* name;
    HubReply reply;
    QString error;
  } cases[] = {
      {"refused", HubReply::error("Невірний пароль", 401), "Невірний пароль"},
      {"refused without text", HubReply::json(QJsonObject{}, 500), "Хаб відповів 500"},
      {"no token", HubReply::json(QJsonObject{{"user", QJsonObject{}}}), "Не вдалося увійти"},
      {"token not text", HubReply::json(QJsonObject{{"token", 5}}), "Не вдалося увійти"},
      {"no answer", HubReply::drop(), "Немає звʼязку з Хабом"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub.on("/api/nork_login", c.reply);
    EXPECT_EQ(ask({{"do", "login"}, {"login", "olya"}, {"password", "pw"}}),
              QJsonObject({{"error", c.error}}));
    EXPECT_EQ(taskToken(), "old");
  }
  // Missing fields go as empty texts.
  hub.clearRequests();
  hub.on("/api/nork_login", HubReply::error("Порожньо", 400));
  EXPECT_EQ(ask({{"do", "login"}, {"login", 3}}), QJsonObject({{"error", "Порожньо"}}));
  EXPECT_EQ(hub.requests().first().json().value("login"), "");
  EXPECT_EQ(hub.requests().first().json().value("password"), "");
}

// A spoken task waits for a login, goes once with its length, and a refusal
// is told in a toast.
TEST_F(QuickTaskTest, ASpokenTaskWaitsForTheLoginAndGoesOnce) {
  hub.on("/api/nork_chat", HubReply::json(QJsonObject{{"ok", true}}));
  task.start(wavOf(33644));
  // Still held, so not sent: a voice leaves the holder as it goes.
  EXPECT_TRUE(task.pendingWav().has_value());
  EXPECT_DOUBLE_EQ(task.pendingSecs(), 1.1);
  EXPECT_TRUE(hub.requests().isEmpty());

  hub.on("/api/nork_login", HubReply::json(QJsonObject{{"token", "tk-2"}}));
  EXPECT_EQ(ask({{"do", "login"}, {"login", "olya"}, {"password", "pw"}}), QJsonObject({{"ok", true}}));
  EXPECT_FALSE(task.pendingWav().has_value());
  task.sendPending();
  EXPECT_FALSE(task.pendingWav().has_value());
  ASSERT_TRUE(hub.waitForRequests(2, 20000));
  // A later round trip to the hub: a second voice, sent before it, is there by now.
  EXPECT_EQ(ask({{"do", "login"}, {"login", "olya"}, {"password", "pw"}}), QJsonObject({{"ok", true}}));
  ASSERT_TRUE(hub.waitForRequests(3, 20000));
  const QList<HubRequest> voices = hub.requestsTo("/api/nork_chat");
  ASSERT_EQ(voices.size(), 1);
  EXPECT_EQ(parsed(voices.first().query.queryItemValue("j", QUrl::FullyDecoded).toUtf8()),
            QJsonObject({{"op", "voice"}, {"ext", "wav"}, {"secs", 1.1}}));
  EXPECT_EQ(voices.first().body, wavOf(33644));
  EXPECT_EQ(voices.first().header("X-NORK-Token"), "tk-2");

  // Refused: the toast says why and the voice is not kept.
  hub.on("/api/nork_chat", HubReply::error("Задачі вимкнено", 409));
  task.start(wavOf(0));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.toasts.isEmpty(); }, 20000));
  EXPECT_EQ(dialogs.toasts.first(), qMakePair(QStringLiteral("Задача: Задачі вимкнено"), 4.0));
  EXPECT_FALSE(task.pendingWav().has_value());
  const HubRequest empty = hub.requestsTo("/api/nork_chat").last();
  EXPECT_EQ(parsed(empty.query.queryItemValue("j", QUrl::FullyDecoded).toUtf8()).value("secs"), 0);
  EXPECT_TRUE(empty.body.isEmpty());
}

// A voice the hub never got waits for the next chance; a newer recording
// takes its place.
TEST_F(QuickTaskTest, AVoiceTheHubNeverGotWaitsForTheNextChance) {
  logIn();
  {
    const ScopedEnv refused("NORK_TEST_SHOT_HUB", deadAddress().toUtf8());
    task.start(wavOf(32044));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.toasts.isEmpty(); }, 20000));
  }
  EXPECT_EQ(dialogs.toasts.first(), qMakePair(QStringLiteral("Задача: Немає звʼязку з Хабом"), 4.0));
  ASSERT_TRUE(task.pendingWav().has_value());
  EXPECT_EQ(task.pendingWav()->size(), 32044);
  EXPECT_DOUBLE_EQ(task.pendingSecs(), 1.0);

  hub.on("/api/nork_chat", HubReply::json(QJsonObject{{"ok", true}}));
  hub.clearRequests();
  task.sendPending();
  EXPECT_FALSE(task.pendingWav().has_value());
  ASSERT_TRUE(hub.waitForRequests(1, 20000));
  EXPECT_EQ(hub.requests().first().body, wavOf(32044));

  // Cut off before it went out whole while a newer recording waits: the
  // newer one stays.
  {
    const ScopedEnv limit("NORK_TEST_TASK_LIMIT_MS", "1500");
    const ScopedEnv slow("NORK_TEST_SHOT_HUB", hub.slowApiBase(200 << 10).chopped(5).toUtf8());
    dialogs.toasts.clear();
    task.start(wavOf(8 << 20));
    home.write("whisper/kalyn/auth.json", "{}");
    task.start(wavOf(48044));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.toasts.isEmpty(); }, 20000));
  }
  ASSERT_TRUE(task.pendingWav().has_value());
  EXPECT_EQ(task.pendingWav()->size(), 48044);
  // Refused at last: let go, and the toast tells the sending is over.
  logIn();
  hub.on("/api/nork_chat", HubReply::error("Задачі вимкнено", 409));
  dialogs.toasts.clear();
  task.sendPending();
  EXPECT_FALSE(task.pendingWav().has_value());
  ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.toasts.isEmpty(); }, 20000));
  EXPECT_EQ(dialogs.toasts.first().first, "Задача: Задачі вимкнено");
  EXPECT_EQ(hub.requests().last().body.size(), 48044);
  EXPECT_FALSE(task.pendingWav().has_value());
}

// A voice goes to the hub at most once whole: a failure before its body had
// gone out in full puts it back for the next show of the panel; any failure
// after that lets it go with a toast, since the hub may already have made the
// task. Counted on the hub across two shows: the recording's, then the page's
// "start" at the next show, with the hub healthy again.
TEST_F(QuickTaskTest, AVoiceThatWentOutWholeIsNeverSentAgain) {
  const QString noLink = QStringLiteral("Задача: Немає звʼязку з Хабом");
  const QByteArray voice = wavOf(128 << 10);
  // More than the system's buffers on the way take at once.
  const QByteArray big = wavOf(24 << 20);
  const struct {
    const char* name;
    QString address;  // of the first show; the stand-in when empty
    HubReply reply;
    QByteArray wav;
    QString toast;
    bool putBack;
  } cases[] = {
      {"connection refused", deadAddress(), {}, voice, noLink, true},
      {"cut off while going out", hub.slowApiBase(100 << 10).chopped(5), {}, big, noLink, true},
      {"reply over the cap", {}, HubReply::hugeBody(8 << 20), voice, noLink, false},
      {"time limit after the upload", {}, HubReply::gated("never"), voice, noLink, false},
      {"connection dropped after the body", {}, HubReply::drop(), voice, noLink, false},
      {"refused by the hub",
       {},
       HubReply::error("Задачі вимкнено", 409),
       voice,
       "Задача: Задачі вимкнено",
       false},
  };
  logIn();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hub.clearRequests();
    dialogs.toasts.clear();
    hub.on("/api/nork_chat", c.reply);
    {
      const ScopedEnv limit("NORK_TEST_TASK_LIMIT_MS", "1500");
      const ScopedEnv address("NORK_TEST_SHOT_HUB", (c.address.isEmpty() ? hub.base() : c.address).toUtf8());
      task.start(c.wav);
      ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs.toasts.isEmpty(); }, 30000));
    }
    EXPECT_EQ(dialogs.toasts.value(0), qMakePair(c.toast, 4.0));
    EXPECT_EQ(task.pendingWav().has_value(), c.putBack);

    // The next show: the page starts over against a healthy hub.
    hub.on("/api/nork_chat", HubReply::json(QJsonObject{{"ok", true}}));
    task.show();
    EXPECT_EQ(ask({{"do", "chat"}, {"j", QJsonObject{{"op", "start"}}}}),
              QJsonObject({{"ok", true}, {"rec", false}}));
    if (c.putBack) {
      // The cut-off case sends 24 MB again, which two loaded cores take a while over.
      ASSERT_TRUE(QTest::qWaitFor([&] { return voicesSent(hub) == 1; }, 120000));
    }
    EXPECT_EQ(voicesSent(hub), 1);
    EXPECT_FALSE(task.pendingWav().has_value());
  }
  hub.openGate("never");
}

// The page's "start" sends a waiting voice first, on its own; the page gets
// the hub's answer to its own message.
TEST_F(QuickTaskTest, TheStartMessageSendsAWaitingVoiceFirst) {
  task.start(wavOf(48044));
  logIn();
  hub.onAny([](const HubRequest& r) {
    const QString op = QJsonDocument::fromJson(r.query.queryItemValue("j", QUrl::FullyDecoded).toUtf8())
                           .object()
                           .value("op")
                           .toString();
    return HubReply::json(QJsonObject{{"for", op}});
  });
  EXPECT_EQ(ask({{"do", "chat"}, {"j", QJsonObject{{"op", "start"}}}}),
            QJsonObject({{"for", "start"}, {"rec", false}}));
  ASSERT_TRUE(hub.waitForRequests(2, 20000));
  QList<QJsonObject> messages;
  for (const HubRequest& r : hub.requests())
    messages << parsed(r.query.queryItemValue("j", QUrl::FullyDecoded).toUtf8());
  EXPECT_EQ(messages.count(QJsonObject({{"op", "voice"}, {"ext", "wav"}, {"secs", 1.5}})), 1);
  EXPECT_EQ(messages.count(QJsonObject({{"op", "start"}})), 1);
  EXPECT_FALSE(task.pendingWav().has_value());
}

}  // namespace
}  // namespace nork::test
