#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

#include "notification_server.h"
#include "platform/dbus/dbus_notifications.h"
#include "private_bus.h"

namespace nork {
namespace {

using test::NotificationServer;

const QList<NotificationCategory> kCategories{{"new",
                                               {{"короткий опис", "Короткий опис"},
                                                {"довгий опис", "Довгий опис"},
                                                {"проблеми зустрічі", "Проблеми"}}}};

Notification notice(const QString& body, const QString& path) {
  return {"Новий запис розшифровано", body, "new", {{"txt", path}}};
}

class DBusNotificationsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(bus.isRunning()); }

  // Posts and returns the id the service gave, once the notifier knows it.
  uint postOne(DBusNotifications& n, NotificationServer& server, const Notification& what) {
    const int before = int(server.calls().size());
    n.post(what);
    EXPECT_TRUE(server.waitForCalls(before + 1));
    const qsizetype shown = n.shown();
    EXPECT_TRUE(QTest::qWaitFor([&] { return n.shown() > shown; }, 3000));
    return server.calls().isEmpty() ? 0 : server.calls().last().id;
  }

  // Every message sent on `from` so far has reached the bus, and through it its receivers.
  static void flush(QDBusConnection from) { from.interface()->serviceOwner("org.freedesktop.DBus"); }

  test::PrivateBus bus;
};

TEST_F(DBusNotificationsTest, PostsWithTheButtonsOfItsCategory) {
  struct Case {
    QStringList capabilities;
    QString body;
    QString shownBody;
  };
  const QList<Case> cases{
      {{"actions", "body"}, "2025-03-07 10-00 — A & <B>", "2025-03-07 10-00 — A & <B>"},
      {{"actions", "body", "body-markup"},
       "2025-03-07 10-00 — A & <B>",
       "2025-03-07 10-00 — A &amp; &lt;B&gt;"},
  };
  for (const Case& c : cases) {
    NotificationServer server(bus.connect("server"), c.capabilities);
    ASSERT_TRUE(server.start());
    DBusNotifications n(bus.connect("client"));
    n.setCategories(kCategories);
    n.post(notice(c.body, "/x/a.txt"));
    ASSERT_TRUE(server.waitForCalls(1));
    const test::NotifyCall call = server.calls().first();
    EXPECT_EQ(call.appName, "Nork");
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, "Новий запис розшифровано");
    EXPECT_EQ(call.body, c.shownBody);
    EXPECT_EQ(call.actions, QStringList({"default", "", "короткий опис", "Короткий опис", "довгий опис",
                                         "Довгий опис", "проблеми зустрічі", "Проблеми"}));
    EXPECT_EQ(call.timeout, -1);
    EXPECT_FALSE(call.hints.value("sound-name").toString().isEmpty());
  }
}

TEST_F(DBusNotificationsTest, BelievesOnlyTheServiceAboutItsOwnNotifications) {
  NotificationServer server(bus.connect("server"), {"actions", "body"});
  ASSERT_TRUE(server.start());
  QDBusConnection client = bus.connect("client");
  DBusNotifications n(client);
  n.setCategories(kCategories);
  QSignalSpy answered(&n, &Notifications::answered);
  const uint id = postOne(n, server, notice("a", "/x/a.txt"));
  ASSERT_NE(id, 0u);

  // Another peer on the bus names a real notification, to all and to us alone.
  QDBusConnection spoof = bus.connect("spoof");
  QDBusMessage broadcast = QDBusMessage::createSignal("/org/freedesktop/Notifications",
                                                      "org.freedesktop.Notifications", "ActionInvoked");
  broadcast << id << QString("проблеми зустрічі");
  QDBusMessage targeted =
      QDBusMessage::createTargetedSignal(client.baseService(), "/org/freedesktop/Notifications",
                                         "org.freedesktop.Notifications", "ActionInvoked");
  targeted << id << QString("довгий опис");
  ASSERT_TRUE(spoof.send(broadcast));
  ASSERT_TRUE(spoof.send(targeted));
  flush(spoof);
  // The service itself, about a notification that is not ours.
  server.invoke(id + 100, "default");
  server.invoke(id, "проблеми зустрічі");
  // Everything sent before the service's answer has been handled by then.
  ASSERT_TRUE(answered.wait(30000));
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered[0][0].toString(), "проблеми зустрічі");
  EXPECT_EQ(answered[0][1].toMap(), QVariantMap({{"txt", "/x/a.txt"}}));

  // Once closed it is gone; an answer about it comes to nothing, as the
  // answer about a later one, which comes after it, shows.
  server.close(id);
  EXPECT_TRUE(QTest::qWaitFor([&] { return n.shown() == 0; }, 3000));
  server.invoke(id, "default");
  const uint later = postOne(n, server, notice("b", "/x/b.txt"));
  server.invoke(later, "default");
  ASSERT_TRUE(QTest::qWaitFor([&] { return answered.size() >= 2; }, 30000));
  ASSERT_EQ(answered.size(), 2);
  EXPECT_EQ(answered[1][1].toMap().value("txt"), "/x/b.txt");
}

TEST_F(DBusNotificationsTest, ANewServiceCannotAnswerForTheOldOne) {
  auto first = std::make_unique<NotificationServer>(bus.connect("first"));
  ASSERT_TRUE(first->start());
  DBusNotifications n(bus.connect("client"));
  QSignalSpy answered(&n, &Notifications::answered);
  const uint id = postOne(n, *first, notice("a", "/x/a.txt"));
  first.reset();

  // The next service numbers its own notifications from 1 again.
  NotificationServer second(bus.connect("second"));
  ASSERT_TRUE(second.start());
  EXPECT_TRUE(QTest::qWaitFor([&] { return n.shown() == 0; }, 3000));
  second.invoke(id, "default");
  const uint mine = postOne(n, second, notice("b", "/x/b.txt"));
  EXPECT_EQ(mine, id);
  second.invoke(mine, "default");
  // The answer about the old one came first: handled by now.
  ASSERT_TRUE(answered.wait(30000));
  ASSERT_EQ(answered.size(), 1);
  EXPECT_EQ(answered[0][1].toMap().value("txt"), "/x/b.txt");
}

TEST_F(DBusNotificationsTest, WithoutAServiceNothingIsShown) {
  QDBusConnection client = bus.connect("client");
  DBusNotifications n(client);
  n.post(notice("a", "/x/a.txt"));
  // A service that comes later sees only what is posted after it came.
  flush(client);
  NotificationServer server(bus.connect("server"));
  ASSERT_TRUE(server.start());
  postOne(n, server, notice("b", "/x/b.txt"));
  ASSERT_EQ(server.calls().size(), 1);
  EXPECT_EQ(server.calls().first().body, "b");
  EXPECT_EQ(n.shown(), 1);

  DBusNotifications offline(QDBusConnection("no-such-connection"));
  offline.post(notice("a", "/x/a.txt"));
  EXPECT_EQ(offline.shown(), 0);
}

}  // namespace
}  // namespace nork
