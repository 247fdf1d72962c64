#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDateTime>
#include <QFile>
#include <QMainWindow>
#include <QTest>

#include "app/app.h"
#include "app/defaults.h"
#include "app/hot_key_slots.h"
#include "app/model.h"
#include "hub_stub.h"
#include "library/meeting_id.h"
#include "notification_server.h"
#include "platform/dbus/dbus_notifications.h"
#include "private_bus.h"
#include "qt_printers.h"
#include "temp_home.h"

namespace nork {
namespace {

using test::HubReply;
using test::NotificationServer;

// The application on a temporary home, with the hub stand-in as its hub and a
// notification service of its own on a private bus.
class AppFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.isRunning());
    ASSERT_TRUE(server.start());
    stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  }
  // The launch points the process-wide hot-key action at this test's App.
  void TearDown() override {
    app.reset();
    hotKeyAction = nullptr;
  }
  void install(const QString& workspace = "kalyn", bool login = true) { install(home, workspace, login); }
  void install(const test::TempHome& in, const QString& workspace, bool login = true) {
    in.installGlobals(workspace, stub.apiBase());
    if (login) writeFile(globals().hubSecret, "s3cret");
  }
  void start(int checkMs = 3600 * 1000) {
    app = std::make_unique<App>(std::make_unique<DBusNotifications>(bus.connect("app")));
    app->setCheckInterval(checkMs);
    app->launch();
  }
  Model& m() { return app->model(); }

  static void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // A transcript written `age` seconds ago; returns its path.
  static QString transcript(const QString& stem, int age = 0) {
    const QString path = globals().folder + "/" + stem + ".txt";
    writeFile(path, "текст");
    QFile f(path);
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(-age), QFileDevice::FileModificationTime);
    return path;
  }
  static QVariant stored(const QString& key) { return openDefaults()->value(key); }
  static QStringList storedList(const QString& key) { return stored(key).toStringList(); }
  int metaRequests() const { return int(stub.requestsTo("/api/nork_meta").size()); }

  test::TempHome home;
  test::HubStub stub;
  test::PrivateBus bus;
  NotificationServer server{bus.connect("server")};
  std::unique_ptr<App> app;
};

using LaunchSequence = AppFixture;

TEST_F(LaunchSequence, WiresTheHooksListsTheMeetingsAndAsksTheHub) {
  install();
  const QString a = transcript("2025-03-07 10-00 — Нарада", 60);
  const QString b = transcript("2025-03-08 10-00 — Синхрон", 0);
  hotKeyAction = nullptr;
  start();

  ASSERT_NE(app->window(), nullptr);
  EXPECT_TRUE(app->window()->isVisible());
  EXPECT_EQ(app->window()->size(), QSize(1180, 760));
  EXPECT_TRUE(bool(m().resizeForChat));
  EXPECT_TRUE(bool(m().recorder->onState));
  EXPECT_TRUE(bool(hotKeyAction));
  // The first start takes what is there as announced, before the first reload.
  EXPECT_EQ(storedList("seenKalyn"), QStringList({fileNameOf(b), fileNameOf(a)}));
  EXPECT_FALSE(openDefaults()->contains("seen"));
  EXPECT_EQ(m().items(), QStringList({b, a}));
  ASSERT_TRUE(stub.waitForRequests(1));
  EXPECT_EQ(stub.requests().first().path, "/api/nork_meta");
  EXPECT_TRUE(QTest::qWaitFor([&] { return m().hubOnline() == true; }, 3000));
  QTest::qWait(200);
  EXPECT_EQ(metaRequests(), 1) << "no check before its period";
  EXPECT_TRUE(server.calls().isEmpty());
}

TEST_F(LaunchSequence, EveryPeriodStartsAPassThatAsksTheHubFirst) {
  install();
  start(150);
  ASSERT_TRUE(stub.waitForRequests(4, 5000));
  for (const test::HubRequest& r : stub.requests()) EXPECT_EQ(r.path, "/api/nork_meta");
}

TEST_F(LaunchSequence, WithoutALoginNoPassReachesTheHub) {
  install("kalyn", false);
  start(100);
  // The checks still run: a transcript that arrives is announced.
  transcript("2025-03-09 10-00 — Нова");
  ASSERT_TRUE(server.waitForCalls(1));
  QTest::qWait(300);
  EXPECT_TRUE(stub.requests().isEmpty());
  EXPECT_EQ(m().hubOnline(), false);
}

TEST_F(LaunchSequence, APassStillWaitingForTheHubIsNotStartedTwice) {
  install();
  stub.on("/api/nork_meta", [] {
    HubReply r = HubReply::json(QJsonObject{});
    r.delayMs = 2000;
    return r;
  }());
  start(100);
  // The launch's own ask and the first check's pass; later checks skip theirs.
  ASSERT_TRUE(stub.waitForRequests(2));
  QTest::qWait(700);
  EXPECT_EQ(metaRequests(), 2);
  // Once that pass is over, the next check starts one again.
  EXPECT_TRUE(stub.waitForRequests(3, 6000));
}

// What the first start marks as announced, and what the first check then announces.
TEST_F(LaunchSequence, FirstRunMarking) {
  struct Case {
    const char* what;
    QString workspace;
    std::optional<QVariant> before;  // under the workspace's key
    bool existing;                   // a transcript lies there at launch
    QStringList marked;              // the key after launch
    int announced;                   // by the first check, with one more transcript
  };
  const QString old = "2025-03-01 09-00 — Стара.txt";
  const QList<Case> cases{
      {"first start, empty folder", "kalyn", std::nullopt, false, {}, 1},
      {"first start", "kalyn", std::nullopt, true, {old}, 1},
      {"an empty list is kept", "kalyn", QVariant(QStringList()), true, {}, 2},
      {"a list is kept as it is", "kalyn", QVariant(QStringList{"x.txt"}), true, {"x.txt"}, 2},
      {"not a list", "kalyn", QVariant(QString("x.txt")), true, {old}, 1},
      {"not all texts", "kalyn", QVariant(QVariantList{QString("x.txt"), 3}), true, {old}, 1},
      {"the other workspace", "stev", std::nullopt, true, {old}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempHome fresh;
    install(fresh, c.workspace);
    const QString key = c.workspace == "kalyn" ? "seenKalyn" : "seen";
    const QString other = c.workspace == "kalyn" ? "seen" : "seenKalyn";
    openDefaults()->setValue(other, QStringList{"чуже.txt"});
    if (c.before) openDefaults()->setValue(key, *c.before);
    if (c.existing) transcript("2025-03-01 09-00 — Стара", 100);
    const int before = int(server.calls().size());
    start();
    EXPECT_EQ(app->seenKey(), key);
    EXPECT_EQ(stored(key).typeId() == QMetaType::QString, false);
    EXPECT_EQ(storedList(key), c.marked);

    transcript("2025-03-02 09-00 — Нова", 0);
    app->check();
    EXPECT_TRUE(server.waitForCalls(before + c.announced));
    QTest::qWait(100);
    EXPECT_EQ(int(server.calls().size()) - before, c.announced);
    EXPECT_EQ(storedList(other), QStringList{"чуже.txt"}) << "the other workspace's list is left alone";
    app.reset();
  }
}

using PeriodicCheck = AppFixture;

TEST_F(PeriodicCheck, AnnouncesEachNewTranscriptOnceNewestFirst) {
  install();
  const QString a = transcript("2025-03-07 10-00 — Нарада", 300);
  start();
  const QString b = transcript("2025-03-08 10-00 — Б", 200);
  const QString c = transcript("2025-03-08 11-00 — В & <Г>", 100);
  const QString d = transcript("2025-03-08 12-00 — Д", 0);
  app->check();
  ASSERT_TRUE(server.waitForCalls(3));
  const QList<test::NotifyCall> calls = server.calls();
  QStringList bodies;
  for (const test::NotifyCall& call : calls) {
    EXPECT_EQ(call.summary, "Новий запис розшифровано");
    EXPECT_EQ(call.actions, QStringList({"default", "", "короткий опис", "Короткий опис", "довгий опис",
                                         "Довгий опис", "проблеми зустрічі", "Проблеми"}));
    bodies << call.body;
  }
  EXPECT_EQ(bodies, QStringList({stemOf(d), stemOf(c), stemOf(b)}));
  EXPECT_EQ(QSet<QString>(storedList("seenKalyn").cbegin(), storedList("seenKalyn").cend()),
            QSet<QString>({fileNameOf(a), fileNameOf(b), fileNameOf(c), fileNameOf(d)}));
  EXPECT_EQ(m().items(), QStringList({d, c, b, a})) << "the check reloads";

  // Gone and written again under the same name: not news. Under a new name: news.
  QFile::remove(b);
  app->check();
  transcript("2025-03-08 10-00 — Б", 0);
  app->check();
  QFile::rename(d, globals().folder + "/2025-03-08 12-00 — Д2.txt");
  app->check();
  ASSERT_TRUE(server.waitForCalls(4));
  QTest::qWait(150);
  ASSERT_EQ(server.calls().size(), 4);
  EXPECT_EQ(server.calls().last().body, "2025-03-08 12-00 — Д2");
}

using NotificationAnswers = AppFixture;

TEST_F(NotificationAnswers, OpenTheListedMeetingOnItsOverview) {
  install();
  const QString other = transcript("2025-03-06 10-00 — Інша", 500);
  start();
  const QString t = transcript("2025-03-07 10-00 — Нарада", 0);
  app->check();
  ASSERT_TRUE(server.waitForCalls(1));
  const uint id = server.calls().first().id;
  // The notifier learns the id from the service's answer.
  auto& notifier = static_cast<DBusNotifications&>(app->notifications());
  ASSERT_TRUE(QTest::qWaitFor([&] { return notifier.shown() == 1; }, 30000));

  for (const QString action : {"default", "проблеми зустрічі", "короткий опис"}) {
    SCOPED_TRACE(action.toStdString());
    m().selected.set(other);
    m().tab.set(0);
    app->window()->hide();
    server.invoke(id, action);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m().selected() == t; }, 3000));
    EXPECT_EQ(m().tab(), 6);
    EXPECT_TRUE(app->window()->isVisible());
  }

  // Another peer names the same notification: nothing happens.
  m().selected.set(other);
  QDBusConnection spoof = bus.connect("spoof");
  QDBusMessage fake = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                 "org.freedesktop.Notifications", "ActionInvoked");
  fake << id << QString("default");
  spoof.send(fake);
  QTest::qWait(300);
  EXPECT_EQ(m().selected(), other);

  // The meeting went away since: the answer opens nothing.
  QFile::remove(t);
  server.invoke(id, "default");
  QTest::qWait(300);
  EXPECT_EQ(m().selected(), other);
}

TEST_F(NotificationAnswers, UserInfoWithoutAListedPathIsIgnored) {
  install();
  const QString t = transcript("2025-03-07 10-00 — Нарада", 0);
  start();
  m().selected.set(std::nullopt);
  m().tab.set(0);
  const QList<QVariantMap> infos{
      {},
      {{"txt", 7}},
      {{"txt", QStringList{t}}},
      {{"txt", globals().folder + "/../Транскрибації/2025-03-07 10-00 — Нарада.txt"}},
      {{"txt", home.file("secret.txt")}},
  };
  for (const QVariantMap& info : infos) Q_EMIT app->notifications().answered("default", info);
  EXPECT_EQ(m().selected(), std::nullopt);
  EXPECT_EQ(m().tab(), 0);
}

TEST_F(NotificationAnswers, ShowSelectsEvenAMeetingTheListLacks) {
  install();
  start();
  const QString missing = globals().folder + "/2025-01-01 10-00 — Немає.txt";
  m().tab.set(0);
  app->window()->hide();
  app->show(missing, 6);
  EXPECT_EQ(m().selected(), missing);
  EXPECT_EQ(m().tab(), 6);
  EXPECT_TRUE(app->window()->isVisible());
}

using RecordingEnd = AppFixture;

TEST_F(RecordingEnd, ListsTheRecordingOnceAndHidesThePanel) {
  install();
  start();
  Recorder& r = *m().recorder;
  const QString stem = "2025-03-07 10-00 — Запис Nork 100000";
  struct Case {
    const char* what;
    QString stem;
    QList<Importing> rows;  // before the end
    QList<Importing> after;
    std::optional<QString> selected;
  };
  const Importing row{stem, "Запис", "20250307 100000.m4a"};
  const QList<Case> cases{
      {"a recording", stem, {}, {row}, transcriptFor(stem)},
      {"already awaited", stem, {{stem, "Запис", "інше.m4a"}}, {{stem, "Запис", "інше.m4a"}}, std::nullopt},
      {"no file was started", "", {}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m().selected.set(std::nullopt);
    m().importing.set(c.rows);
    r.onState(true);
    ASSERT_NE(app->panel(), nullptr);
    r.stem = c.stem;
    r.name = "20250307 100000.m4a";
    r.onState(false);
    EXPECT_EQ(app->panel(), nullptr);
    EXPECT_EQ(m().importing(), c.after);
    EXPECT_EQ(m().selected(), c.selected);
  }
}

}  // namespace
}  // namespace nork
