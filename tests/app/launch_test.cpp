#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <QCryptographicHash>
#include "app/app.h"
#include "app/desk_tools.h"
#include "audio_fixtures.h"
#include "clipboard/clip.h"
#include "core/constants.h"
#include "core/defaults.h"
#include "core/kinds.h"
#include "core/meeting_id.h"
#include "hotkeys/fixed_hotkeys.h"
#include "hub_stub.h"
#include "library/marks.h"
#include "model/model.h"
#include "notification_server.h"
#include "platform/dbus/dbus_notifications.h"
#include "platform/ffmpeg/audio_file.h"
#include "portable/portable.h"
#include "portable/portable_paths.h"
#include "private_bus.h"
#include "qt_printers.h"
#include "quicktask/quick_task.h"
#include "recorder/audio_finish.h"
#include "recorder/instance_lock.h"
#include "recorder/recorder.h"
#include "scoped_env.h"
#include "screenshot/shot_log.h"
#include "scripted_dialogs.h"
#include "standin.h"
#include "tasks/items_store.h"
#include "temp_home.h"
#include "ui/bar/flow.h"
#include "ui/board/project_block.h"
#include "ui/board/task_card.h"
#include "ui/clipboard/clip_panel.h"
#include "ui/kit/places.h"
#include "ui/quicktask/task_panel.h"
#include "ui/screenshot/shot.h"
#include "ui/window/meeting_list.h"
#include "ui/window/root.h"
#include "updater/updater.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <cmath>
#include <type_traits>
#include <utility>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // A portable pass still running would write its queue into the home after it is gone;
    // once it is over, no tick starts another.
    EXPECT_TRUE(QTest::qWaitFor([] { return !Portable::shared().busy(); }, 30000));
    delete &Portable::shared();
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
  // Waits until every notice posted so far has reached the service: a marker
  // posted the same way comes after them.
  void settleNotices() {
    const QString marker = kMarker + QString::number(++markers_);
    app->notifications().post(Notification{marker, {}, {}, {}});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          const auto calls = server.calls();
          return std::any_of(calls.cbegin(), calls.cend(),
                             [&](const auto& c) { return c.summary == marker; });
        },
        30000));
  }
  // The notices that reached the service, markers left out.
  QList<test::NotifyCall> notices() const {
    QList<test::NotifyCall> out;
    for (const test::NotifyCall& call : server.calls())
      if (!call.summary.startsWith(kMarker)) out << call;
    return out;
  }

  test::TempHome home;
  test::HubStub stub;
  test::PrivateBus bus;
  NotificationServer server{bus.connect("server")};
  std::unique_ptr<App> app;

 private:
  inline static const QString kMarker = QStringLiteral("маркер ");
  int markers_ = 0;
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
  QMainWindow* w = app->window();
  EXPECT_TRUE(QTest::qWaitFor([w] { return w->centralWidget()->size() == QSize(1180, 760); }, 3000));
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
  EXPECT_EQ(app->checks(), 0) << "no check before its period";
  EXPECT_EQ(metaRequests(), 1);
  EXPECT_TRUE(server.calls().isEmpty());
}

// The fixed keys reach the operation each one names on this App's recorder.
TEST_F(LaunchSequence, TheFixedKeysDriveThisAppsRecorder) {
  install();
  start();
  Recorder& r = *m().recorder;
  r.stem = "2025-03-07 10-00 — Нарада з Олею";
  m().togglePerson(transcriptFor(r.stem), "Оля Петренко");
  const QStringList people = m().participants(transcriptFor(r.stem));
  ASSERT_EQ(people.size(), 2);
  r.started.set(QDateTime::currentDateTime().addSecs(-30));
  test::ScriptedDialogs dialogs;  // the stop question is answered "no"

  const auto lastMark = [&r] { return r.marks().isEmpty() ? Mark{} : r.marks().last(); };
  for (const quint32 id : {3u, 4u, 5u}) {
    hotKeyAction(id);
    EXPECT_EQ(lastMark().kind, markKinds[int(id) - 3].kind) << "key " << id;
  }
  hotKeyAction(6);
  EXPECT_EQ(lastMark().kind, QString(kind::section));
  EXPECT_EQ(r.sectionCount(), 2);
  for (const quint32 id : {8u, 7u}) {
    hotKeyAction(id);
    EXPECT_EQ(lastMark().kind, QString(kind::speaker)) << "key " << id;
    EXPECT_EQ(lastMark().text, people[int(id) - 7]) << "key " << id;
  }
  EXPECT_EQ(r.marks().size(), 6);
  for (const quint32 id : {1u, 2u}) hotKeyAction(id);
  EXPECT_EQ(dialogs.stopsAsked, 2);
  EXPECT_TRUE(r.started().has_value());
}

// The tools are made with every collaborator: leaving one out does not build.
static_assert(!std::is_default_constructible_v<DeskNeeds>);

// Every desk tool the program builds offers what it has, through the
// program's own wiring: each key reaches its tool, the bar answers the other
// tools' tiles, and the settings sheet shows every block at its place.
TEST_F(LaunchSequence, EveryDeskToolsKeyTileAndSettingsBlockIsLive) {
  install();
  start();
  DeskTools& tools = app->tools();
  QList<quint32> keys = tools.hotKeys().keys();
  std::sort(keys.begin(), keys.end());
  EXPECT_EQ(keys, (QList<quint32>{clipHotKeyId, shotHotKeyId, shotClipHotKeyId, callHotKeyId}));

  // A key through the program's dispatcher: the clipboard panel comes and goes.
  ASSERT_TRUE(bool(hotKeyAction));
  hotKeyAction(clipHotKeyId);
  EXPECT_TRUE(tools.clipPanel().visible());
  hotKeyAction(clipHotKeyId);
  EXPECT_FALSE(tools.clipPanel().visible());

  // The screenshot tile of the bar reaches the screenshot tool, which logs it.
  tools.flow().bar().act("shot");
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        QFile f(shotLogPath());
        return f.open(QIODevice::ReadOnly) && f.readAll().contains("begin");
      },
      30000))
      << "no screenshot began after the bar's tile";
  tools.shot().close();

  QStringList places;
  for (const SettingsBlock& block : tools.settingsBlocks()) {
    places << block.name;
    EXPECT_TRUE(bool(block.make)) << block.name.toStdString();
  }
  places.sort();
  EXPECT_EQ(places, (QStringList{"shotSettings", "tourButton", "updateRow"}));
  m().settingsOpen.set(true);
  for (const QString& place : places) {
    QWidget* shown = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (shown = app->root()->findChild<QWidget*>(place)) != nullptr; }, 5000))
        << place.toStdString();
    EXPECT_TRUE(filled(shown)) << place.toStdString();
  }
  m().settingsOpen.set(false);
}

// The task card in the running window: its hand-over form asks the hub for
// the categories once each time it is shown, however the window resizes for
// it; a task already on the hub shows the category it went to.
TEST_F(LaunchSequence, ATaskCardAsksTheHubOncePerShowingAndALinkedOneShowsItsCategory) {
  install();
  const QString a = transcript("2025-03-07 10-00 — Нарада — бюджет відділу", 60);
  MeetItem open("task", true, "Кошторис на обладнання", "", "Олена Коваль", "20.03.2026");
  MeetItem linked("task", true, "Договір з постачальником", "", "Олена Коваль", "21.03.2026");
  linked.hubRow = 17;
  linked.hubSub = "Закупівлі — опт";
  ASSERT_TRUE(saveItems(a, {open, linked}));
  start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return m().hubOnline() == true; }, 30000));
  ASSERT_EQ(metaRequests(), 1) << "the launch's own ask";
  auto* root = qobject_cast<Root*>(app->window()->centralWidget());
  ASSERT_NE(root, nullptr);
  const auto card = [&] { return dynamic_cast<TaskCardPanel*>(root->paneContent()); };

  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    m().card.set(CardRef{a, open.id});
    ASSERT_TRUE(QTest::qWaitFor([&] { return card() && card()->projectBlock()->loads() == 1; }, 30000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return card()->projectBlock()->isVisible(); }));
    // The window has settled at its new width by the time a second load would start.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(metaRequests(), 1 + showing);
    m().card.set(std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return root->paneContent() == nullptr; }));
  }

  m().card.set(CardRef{a, linked.id});
  ASSERT_TRUE(QTest::qWaitFor([&] { return card() && card()->projectBlock()->isVisible(); }));
  auto* sub = card()->projectBlock()->findChild<QLabel*>("hubSub");
  ASSERT_NE(sub, nullptr);
  EXPECT_TRUE(sub->isVisible());
  EXPECT_EQ(sub->text(), "Закупівлі — опт");
  EXPECT_GE(sub->width(), sub->sizeHint().width()) << "the whole category shows";
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(metaRequests(), 3) << "a linked task loads nothing";
}

TEST_F(LaunchSequence, EveryPeriodStartsAPassThatAsksTheHubFirst) {
  install();
  stub.on("/api/nork_discuss", HubReply::json(QJsonObject{{"tasks", QJsonArray{}}}));
  start(150);
  ASSERT_TRUE(stub.waitForRequests(7));
  // Each pass asks the hub first, then pulls the discussion rows and lists the
  // hub's meetings; nothing is linked, so no task states are asked for.
  const QList<test::HubRequest> asked = stub.requests();
  EXPECT_EQ(asked.first().path, "/api/nork_meta");
  const QHash<QString, QString> after = {{"/api/nork_discuss", "/api/nork_meta"},
                                         {"/api/nork_meetings", "/api/nork_discuss"}};
  for (qsizetype i = 1; i < asked.size(); ++i) {
    if (asked[i].path == "/api/nork_meta") continue;
    ASSERT_TRUE(after.contains(asked[i].path)) << asked[i].path.toStdString();
    EXPECT_EQ(asked[i - 1].path, after[asked[i].path]);
  }
}

TEST_F(LaunchSequence, WithoutALoginNoPassReachesTheHub) {
  install("kalyn", false);
  start(100);
  // The checks still run: a transcript that arrives is announced.
  transcript("2025-03-09 10-00 — Нова");
  ASSERT_TRUE(server.waitForCalls(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->passesEnded() >= 2; }, 30000));
  EXPECT_TRUE(stub.requests().isEmpty());
  EXPECT_EQ(m().hubOnline(), false);
}

TEST_F(LaunchSequence, APassStillWaitingForTheHubIsNotStartedTwice) {
  install();
  stub.on("/api/nork_meta", HubReply::gated("meta"));
  start(100);
  // The launch's own ask and the first check's pass; later checks skip theirs.
  ASSERT_TRUE(stub.waitForRequests(2));
  const int checks = app->checks();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->checks() >= checks + 3; }, 30000));
  EXPECT_EQ(metaRequests(), 2);
  EXPECT_EQ(app->passesEnded(), 0);
  // Once that pass is over, the next check starts one again.
  stub.openGate("meta");
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->passesEnded() >= 1; }, 30000));
  EXPECT_TRUE(stub.waitForRequests(3, 30000));
}

// A hub that does not answer is asked after waits that double, the rest of
// the pass left out; its first answer brings a pass at every check back.
TEST_F(LaunchSequence, AnUnansweredHubIsAskedLessAndLessOften) {
  install();
  stub.on("/api/nork_meta", HubReply::error("впав", 503));
  start(50);
  // The launch's own ask, then the passes: after 1, 3 and 7 checks skipped.
  ASSERT_TRUE(stub.waitForRequests(5, 30000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->passesEnded() >= 4; }, 30000));
  // Passes at checks 1, 3, 7 and 15 at the earliest.
  EXPECT_GE(app->checks(), 15) << "each pass waited twice as long as the one before";
  for (const test::HubRequest& r : stub.requests()) EXPECT_EQ(r.path, "/api/nork_meta");

  stub.on("/api/nork_meta", HubReply::json(QJsonObject{}));
  stub.on("/api/nork_discuss", HubReply::json(QJsonObject{{"tasks", QJsonArray{}}}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return m().hubOnline() == true; }, 30000));
  const int answered = app->passesEnded();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app->passesEnded() >= answered + 3; }, 30000));
  EXPECT_EQ(app->hubSkips(), 0);
  EXPECT_FALSE(stub.requestsTo("/api/nork_discuss").isEmpty()) << "the whole pass runs again";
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
    const int before = int(notices().size());
    start();
    EXPECT_EQ(app->seenKey(), key);
    EXPECT_EQ(stored(key).typeId() == QMetaType::QString, false);
    EXPECT_EQ(storedList(key), c.marked);

    transcript("2025-03-02 09-00 — Нова", 0);
    app->check();
    settleNotices();
    EXPECT_EQ(int(notices().size()) - before, c.announced);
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
  settleNotices();
  ASSERT_EQ(notices().size(), 4);
  EXPECT_EQ(notices().last().body, "2025-03-08 12-00 — Д2");

  // A check that finds nothing new writes nothing: the settings keep their time.
  const auto written = [] {
    struct stat st {};
    if (::stat(QFile::encodeName(defaultsPath()).constData(), &st) != 0) return qint64(0);
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  };
  // The window's frame, stored a moment after the window was placed, is not the check's write.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !app->frameSavePending(); }, 30000));
  const qint64 was = written();
  ASSERT_NE(was, 0);
  QTest::qWait(20);
  app->check();
  app->check();
  EXPECT_EQ(written(), was);
}

// An imported text document is announced as imported, once: the next check
// does not announce it again as a new recognised recording.
TEST_F(PeriodicCheck, AnImportedDocumentIsAnnouncedAsImported) {
  install();
  start();
  const QString outside = home.file("Звіт — квартал.txt");
  writeFile(outside, "Підсумки кварталу: продажі зросли.");
  m().importFiles({QUrl::fromLocalFile(outside)});
  ASSERT_TRUE(QTest::qWaitFor([&] { return !m().items().isEmpty(); }, 10000));
  const QString t = m().items().first();
  app->check();
  settleNotices();
  // Other work on the new meeting (its title by the AI tool) may have its say too.
  QStringList arrivals;
  for (const test::NotifyCall& call : notices())
    if (call.body == stemOf(t)) arrivals << call.summary;
  EXPECT_EQ(arrivals, QStringList{"Документ імпортовано"});
  EXPECT_TRUE(storedList("seenKalyn").contains(fileNameOf(t)));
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
    m().tab.set(MeetingTab::transcript);
    app->window()->hide();
    server.invoke(id, action);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m().selected() == t; }, 3000));
    EXPECT_EQ(m().tab(), MeetingTab::overview);
    EXPECT_TRUE(app->window()->isVisible());
  }

  // Another peer names the same notification: nothing happens.
  m().selected.set(other);
  QDBusConnection spoof = bus.connect("spoof");
  QDBusMessage fake = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                 "org.freedesktop.Notifications", "ActionInvoked");
  fake << id << QString("default");
  spoof.send(fake);
  // Once the bus has it, the program gets it before the answers to anything
  // it asks later.
  spoof.interface()->serviceOwner("org.freedesktop.DBus");
  settleNotices();
  EXPECT_EQ(m().selected(), other);

  // The meeting went away since: the answer still opens the application on it.
  QFile::remove(t);
  app->window()->hide();
  server.invoke(id, "default");
  ASSERT_TRUE(QTest::qWaitFor([&] { return m().selected() == t; }, 3000));
  EXPECT_EQ(m().tab(), MeetingTab::overview);
  EXPECT_TRUE(app->window()->isVisible());
}

TEST_F(NotificationAnswers, UserInfoWithoutATranscriptPathIsIgnored) {
  install();
  const QString t = transcript("2025-03-07 10-00 — Нарада", 0);
  start();
  m().selected.set(std::nullopt);
  m().tab.set(MeetingTab::transcript);
  const QList<QVariantMap> infos{
      {},
      {{"txt", 7}},
      {{"txt", QStringList{t}}},
      {{"txt", globals().folder + "/../Транскрибації/2025-03-07 10-00 — Нарада.txt"}},
      {{"txt", home.file("secret.txt")}},
  };
  for (const QVariantMap& info : infos) Q_EMIT app->notifications().answered("default", info);
  EXPECT_EQ(m().selected(), std::nullopt);
  EXPECT_EQ(m().tab(), MeetingTab::transcript);
}

TEST_F(NotificationAnswers, ShowSelectsEvenAMeetingTheListLacks) {
  install();
  start();
  const QString missing = globals().folder + "/2025-01-01 10-00 — Немає.txt";
  m().tab.set(MeetingTab::transcript);
  app->window()->hide();
  app->show(missing, MeetingTab::overview);
  EXPECT_EQ(m().selected(), missing);
  EXPECT_EQ(m().tab(), MeetingTab::overview);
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
    // The recorder's own fields already name a newer recording: the stop's
    // names are the ones that count.
    r.stem = "2025-03-07 10-05 — Запис Nork 100500";
    r.name = "20250307 100500-Nork.aac";
    r.onState(false);
    r.onFinished({c.stem, "20250307 100000.m4a", {}});
    EXPECT_EQ(app->panel(), nullptr);
    EXPECT_EQ(m().importing(), c.after);
    EXPECT_EQ(m().selected(), c.selected);
  }
}

// A call of three minutes that a killed run left as chunk files.
class LaunchRecovery : public AppFixture {
 protected:
  static constexpr double kOffset = 2.5;  // the system track began 2.5 s after the microphone
  static constexpr int kToneAt = 100;     // seconds into the system track: a louder tone for 2 s

  void leaveCall(const QString& base) {
    const QString tmp = globals().audioDir + "/tmp/";
    // The microphone: a steady tone in one-minute chunks, each a file of its own.
    const test::Pcm minute = test::tone(44100, 1, 60.0, 440, 0.3);
    for (int n = 1; n <= 3; ++n)
      test::writeAudio(tmp + base + QString::asprintf(".p%03d.aac", n), ffmpeg::AudioFormat::Adts, minute);
    // The far side: quiet but for the tone.
    ffmpeg::AudioWriter track;
    ASSERT_TRUE(track.open(tmp + base + ".sys.caf", ffmpeg::AudioFormat::Caf16, 48000, 2));
    const test::Pcm quiet = test::silence(48000, 2, 1.0);
    const test::Pcm loud = test::tone(48000, 2, 1.0, 1000, 0.5);
    for (int s = 0; s < 180; ++s) {
      const test::Pcm& second = s >= kToneAt && s < kToneAt + 2 ? loud : quiet;
      ASSERT_TRUE(track.write(second.samples.data(), second.frames()));
    }
    ASSERT_TRUE(track.finish());
    ASSERT_TRUE(AudioFinish::writeSysTrackInfo(AudioFinish::sysInfoPath(tmp, base), {kOffset, 0.5}));
  }

  // Whether another process finds the program's lock held, as a second launch would.
  static bool lockHeldForOthers() {
    const QByteArray path = QFile::encodeName(instanceLockPath());
    int answer[2];
    if (::pipe(answer) != 0) return false;
    const pid_t pid = ::fork();
    if (pid == 0) {
      // Only async-signal-safe calls in the child of a threaded process.
      const int fd = ::open(path.constData(), O_RDWR);
      struct flock probe {};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      const char held = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK ? '1' : '0';
      (void)!::write(answer[1], &held, 1);
      ::_exit(0);
    }
    ::close(answer[1]);
    char held = '0';
    const bool read = ::read(answer[0], &held, 1) == 1;
    ::close(answer[0]);
    ::waitpid(pid, nullptr, 0);
    return read && held == '1';
  }

  // Mean level of the frames in [from, to) seconds of a file.
  static double levelOf(const QString& path, double from, double to) {
    ffmpeg::AudioReader reader;
    if (!reader.open(path)) return -1;
    const qint64 first = qint64(from * reader.rate());
    if (reader.skip(first) != first) return -1;
    test::Pcm stretch{reader.rate(), reader.channels(), {}};
    stretch.samples.resize(size_t(qint64((to - from) * reader.rate())) * size_t(reader.channels()));
    if (reader.read(stretch.samples.data(), stretch.frames()) != stretch.frames()) return -1;
    return stretch.rms(0, to - from);
  }
};

TEST_F(LaunchRecovery, TheWindowComesFirstAndTheRecordingIsListedWhenFinished) {
  install();
  const QString base = "20260307 101500-Nork";
  const QString stem = "2026-03-07 10-15 — Запис Nork 101500";
  const QString final = globals().audioDir + "/" + base + ".m4a";
  leaveCall(base);

  start();
  const QDateTime launched = QDateTime::currentDateTime();
  ASSERT_NE(app->window(), nullptr);
  EXPECT_TRUE(app->window()->isVisible());
  EXPECT_TRUE(lockHeldForOthers());

  // The lock stays held for a second launch while the recovery works.
  int probes = 0, held = 0;
  QElapsedTimer sinceProbe;
  sinceProbe.start();
  const Importing row{stem, "Запис", base + ".m4a"};
  const bool listed = QTest::qWaitFor(
      [&] {
        if (sinceProbe.elapsed() >= 250) {
          ++probes, held += lockHeldForOthers();
          sinceProbe.restart();
        }
        return m().importing().contains(row);
      },
      240 * 1000);
  ASSERT_TRUE(listed) << "the recovered recording never came into the list";
  EXPECT_EQ(held, probes);
  EXPECT_TRUE(lockHeldForOthers());

  // The mix was written after the launch had gone on.
  ASSERT_TRUE(QFile::exists(final));
  EXPECT_LT(launched, QFileInfo(final).lastModified());
  EXPECT_EQ(m().pending(), QList<Importing>{row});
  EXPECT_EQ(m().selected(), std::nullopt) << "recovery takes no selection";
  EXPECT_TRUE(QDir(globals().audioDir + "/tmp").isEmpty());

  // Levels and offset as recorded: the far side's tone sits 2.5 s later in the mix.
  const double micOnly = 0.3 / std::sqrt(2.0), sysOnly = 0.5 / std::sqrt(2.0);
  const double both = std::sqrt(micOnly * micOnly + sysOnly * sysOnly);
  EXPECT_NEAR(levelOf(final, 101.0, 102.3), micOnly, 0.04);
  EXPECT_NEAR(levelOf(final, 102.7, 104.3), both, 0.06);
  EXPECT_NEAR(levelOf(final, 104.7, 106.0), micOnly, 0.04);
}

// In portable mode the launch starts the worker: no login stored asks for one,
// the model is fetched, and a recording already in the audio folder becomes a
// transcript without anyone calling in.
TEST_F(AppFixture, PortableLaunchTranscribesWhatTheAudioFolderHolds) {
  const QByteArray model = "speech model";
  test::ScopedEnv portableOn{"NORK_PORTABLE", "1"};
  test::ScopedEnv url{"NORK_TEST_MODEL_URL", (stub.base() + "/models/ggml.bin").toUtf8()};
  test::ScopedEnv sha{"NORK_TEST_MODEL_SHA256",
                      QCryptographicHash::hash(model, QCryptographicHash::Sha256).toHex()};
  QDir().mkpath(home.file("tmp"));
  test::ScopedEnv tmp{"TMPDIR", QFile::encodeName(home.file("tmp"))};
  stub.on("/models/ggml.bin", HubReply::raw(200, model, "application/octet-stream"));
  test::ScriptedDialogs dialogs;
  install("kalyn", false);
  test::StandIn cli = test::StandIn::install(home.file("whisper/src/build/bin/whisper-cli"),
                                             {test::StandIn::whisperStep("Привіт\n")});
  QDir().mkpath(globals().audioDir);
  test::writeAudio(globals().audioDir + "/20260307 103000-Nork.m4a", ffmpeg::AudioFormat::M4a,
                   test::tone(16000, 1, 2, 440, 0.3));

  start();
  Portable::shared().setTickInterval(std::chrono::milliseconds(50));

  const QString transcript = globals().folder + "/2026-03-07 10-30 — Запис Nork 103000.txt";
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(transcript); }, 20000));
  EXPECT_TRUE(QFile::exists(modelDest()));
  EXPECT_TRUE(QTest::qWaitFor([&] { return dialogs.loginsAsked.size() == 1; }, 5000));
  EXPECT_EQ(cli.calls().size(), 1);
}

// A recording whose name holds a control character is never taken, by the
// outside transcriber as by the program's own worker: the person is told once,
// by a name they can read, however often the audio folder is listed.
class RefusedRecording : public AppFixture {
 protected:
  void toldOnce() {
    const QString name = "20260307 110000 — Нарада\nз бухгалтерією.m4a";
    writeFile(globals().audioDir + "/" + name, "audio");
    writeFile(globals().audioDir + "/20260307 120000 — Звичайна назва.m4a", "audio");
    start(50);
    const int checks = app->checks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->checks() >= checks + 3; }, 30000));
    settleNotices();
    QList<test::NotifyCall> told;
    for (const test::NotifyCall& call : notices())
      if (call.summary == "Назва запису недопустима") told << call;
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told[0].body,
              "Запис «20260307 110000 — Нарада\uFFFDз бухгалтерією.m4a» не буде розпізнано: у назві файлу "
              "є недопустимі символи. Перейменуйте файл.");
  }
};

TEST_F(RefusedRecording, BesideTheOutsideTranscriberIsToldOnce) {
  install();
  toldOnce();
}

TEST_F(RefusedRecording, InPortableModeIsToldOnce) {
  test::ScopedEnv portableOn{"NORK_PORTABLE", "1"};
  QDir().mkpath(home.file("tmp"));
  test::ScopedEnv tmp{"TMPDIR", QFile::encodeName(home.file("tmp"))};
  test::ScriptedDialogs dialogs;
  install();
  home.write("whisper/models/ggml-large-v3-turbo.bin", "speech model");
  toldOnce();
}

// Without whisper-cli the recording in the audio folder waits, marked neither
// seen nor failed, and one notification names the missing program and where it
// is looked for; once the program is there, the recording is transcribed.
TEST_F(AppFixture, PortableLaunchWithoutTheSpeechProgramSaysWhatIsMissing) {
  test::ScopedEnv portableOn{"NORK_PORTABLE", "1"};
  QDir().mkpath(home.file("tmp"));
  test::ScopedEnv tmp{"TMPDIR", QFile::encodeName(home.file("tmp"))};
  install();
  home.write("whisper/models/ggml-large-v3-turbo.bin", "speech model");
  QDir().mkpath(globals().audioDir);
  test::writeAudio(globals().audioDir + "/20260307 103000-Nork.m4a", ffmpeg::AudioFormat::M4a,
                   test::tone(16000, 1, 2, 440, 0.3));
  const QString program = home.file("whisper/src/build/bin/whisper-cli");
  const QString transcript = globals().folder + "/2026-03-07 10-30 — Запис Nork 103000.txt";

  start();
  Portable::shared().setTickInterval(std::chrono::milliseconds(50));
  ASSERT_TRUE(server.waitForCalls(1, 10000));
  const test::NotifyCall call = server.calls().first();
  EXPECT_EQ(call.summary, "Запис чекає на розпізнавання");
  EXPECT_TRUE(call.body.contains(program)) << call.body.toStdString();
  EXPECT_TRUE(call.body.startsWith("Не знайдено програму розпізнавання whisper-cli."))
      << call.body.toStdString();
  QTest::qWait(300);  // several ticks
  EXPECT_EQ(server.calls().size(), 1);
  EXPECT_FALSE(QFile::exists(transcript));
  EXPECT_FALSE(QFile::exists(globals().failedFile));
  EXPECT_EQ(test::readBytes(globals().seenFile), QByteArray());

  test::StandIn cli = test::StandIn::install(program, {test::StandIn::whisperStep("Привіт\n")});
  EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(transcript); }, 20000));
  EXPECT_EQ(cli.calls().size(), 1);
  EXPECT_EQ(server.calls().size(), 1);
}

// A recording made before the speech model came waits across a restart: the
// next program lists it from the disk with its stored title, opens it with its
// audio in the player, and its page tells why the model is not there yet.
TEST_F(AppFixture, AWaitingRecordingIsListedAgainAfterARestart) {
  test::ScopedEnv portableOn{"NORK_PORTABLE", "1"};
  test::ScopedEnv url{"NORK_TEST_MODEL_URL", (stub.base() + "/models/ggml.bin").toUtf8()};
  test::ScopedEnv sha{"NORK_TEST_MODEL_SHA256", QByteArray(64, 'a')};
  stub.on("/models/ggml.bin", HubReply::raw(404, "<html>Not Found</html>", "text/html"));
  QDir().mkpath(home.file("tmp"));
  test::ScopedEnv tmp{"TMPDIR", QFile::encodeName(home.file("tmp"))};
  install();
  test::StandIn cli = test::StandIn::install(home.file("whisper/src/build/bin/whisper-cli"), {});
  const QString name = "20260307 103000-Nork.m4a";
  const QString stem = "2026-03-07 10-30 — Запис Nork 103000";
  const QString t = globals().folder + "/" + stem + ".txt";
  const QString audio = globals().audioDir + "/" + name;
  const QString title = "Бюджет відділу продажів — травень, друга нарада";
  QDir().mkpath(globals().audioDir);
  test::writeAudio(audio, ffmpeg::AudioFormat::M4a, test::tone(16000, 1, 2, 440, 0.3));

  start();
  m().trackRecording(stem, name);  // as the recorder's stop does
  ASSERT_TRUE(m().isPending(t));
  app.reset();
  EXPECT_TRUE(QTest::qWaitFor([] { return !Portable::shared().busy(); }, 30000));
  delete &Portable::shared();
  writeFile(globals().titlesFile, QJsonDocument(QJsonObject{{stem + ".txt", title}}).toJson());

  start();
  const Importing row{stem, "Запис", name};
  ASSERT_TRUE(QTest::qWaitFor([&] { return m().pending().contains(row); }, 10000));
  EXPECT_EQ(m().name(t), title);
  auto* list = app->window()->findChild<MeetingList*>();
  ASSERT_NE(list, nullptr);
  QList<ListRow> rows;
  const auto pendingRow = [](const ListRow& r) { return r.kind == ListRow::pending; };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        rows = list->rowsModel()->rows();
        return std::any_of(rows.cbegin(), rows.cend(), pendingRow);
      },
      10000));
  const auto waiting = std::find_if(rows.cbegin(), rows.cend(), pendingRow);
  EXPECT_EQ(waiting->text, title);
  EXPECT_EQ(waiting->state, "У черзі на розпізнавання");

  // Opened by a click on its row: the audio is in the player.
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->isVisible(); }, 10000));
  const QModelIndex at = list->rowsModel()->index(int(waiting - rows.cbegin()));
  list->scrollTo(at);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(at).center());
  ASSERT_TRUE(QTest::qWaitFor([&] { return m().selected() == t; }, 10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return m().player->file() == audio; }, 10000));

  const auto gap = [&] {
    auto* label = app->window()->findChild<QLabel*>("engineGap");
    return label ? label->text() : QString();
  };
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return gap().contains("Модель не завантажилась: сервер відповів 404"); }, 30000))
      << gap().toStdString();
  EXPECT_TRUE(gap().contains(QString(64, u'a')));
  EXPECT_TRUE(QFile::exists(audio));
  EXPECT_EQ(cli.calls().size(), 0);
}

}  // namespace
}  // namespace nork
