/*
 * Plays the desktop notification service on a given bus, so that a client's calls can be checked
 * and its signals provoked. Once started, it owns the service name and takes every message to the
 * object path in one handler, which answers from fixed data or records the call. Notify calls
 * gather in `calls_`, which a test waits on; the test then sends the user's side, an action or a
 * closing, as signals using the recorded ids.
 */
#include "notification_server.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QTest>

namespace nork::test {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

// QtDBus hands over a nested container still marshalled, as a QDBusArgument, and a plain toMap()
// would not unpack it. A value that is already a map takes the second way.
QVariantMap asMap(const QVariant& v) {
  if (v.canConvert<QDBusArgument>()) return qdbus_cast<QVariantMap>(v.value<QDBusArgument>());
  return v.toMap();
}

QStringList asTexts(const QVariant& v) {
  if (v.canConvert<QDBusArgument>()) return qdbus_cast<QStringList>(v.value<QDBusArgument>());
  return v.toStringList();
}

}  // namespace

NotificationServer::NotificationServer(const QDBusConnection& bus, QStringList capabilities)
    : bus_(bus), capabilities_(std::move(capabilities)) {}

NotificationServer::~NotificationServer() {
  stop();
}

bool NotificationServer::start() {
  // The object goes up before the name, so a client that sees the service appear can already call
  // it.
  if (!bus_.registerVirtualObject(kPath, this)) return false;
  started_ = bus_.registerService(kService);
  return started_;
}

void NotificationServer::stop() {
  // Makes a second call harmless, as when the destructor runs after an explicit stop.
  if (!started_) return;
  bus_.unregisterService(kService);
  bus_.unregisterObject(kPath);
  started_ = false;
}

bool NotificationServer::waitForCalls(int count, int timeoutMs) const {
  // Spins the event loop while it waits, and returns at once when enough calls are already
  // recorded.
  return QTest::qWaitFor([&] { return calls_.size() >= count; }, timeoutMs);
}

void NotificationServer::invoke(uint id, const QString& action) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("ActionInvoked"));
  signal << id << action;
  bus_.send(signal);
}

void NotificationServer::close(uint id, uint reason) {
  QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("NotificationClosed"));
  signal << id << reason;
  bus_.send(signal);
}

QString NotificationServer::introspect(const QString&) const {
  // Must agree with the argument counts that handleMessage checks: Notify lists eight inputs here
  // and is matched there only with eight.
  return QStringLiteral(
      "<interface name=\"org.freedesktop.Notifications\">"
      "<method name=\"GetCapabilities\"><arg type=\"as\" direction=\"out\"/></method>"
      "<method name=\"Notify\"><arg type=\"s\" direction=\"in\"/><arg type=\"u\" direction=\"in\"/>"
      "<arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/><arg type=\"s\" direction=\"in\"/>"
      "<arg type=\"as\" direction=\"in\"/><arg type=\"a{sv}\" direction=\"in\"/><arg type=\"i\" "
      "direction=\"in\"/>"
      "<arg type=\"u\" direction=\"out\"/></method>"
      "<method name=\"CloseNotification\"><arg type=\"u\" direction=\"in\"/></method>"
      "<method name=\"GetServerInformation\"><arg type=\"s\" direction=\"out\"/><arg type=\"s\" "
      "direction=\"out\"/>"
      "<arg type=\"s\" direction=\"out\"/><arg type=\"s\" direction=\"out\"/></method>"
      "<signal name=\"NotificationClosed\"><arg type=\"u\"/><arg type=\"u\"/></signal>"
      "<signal name=\"ActionInvoked\"><arg type=\"u\"/><arg type=\"s\"/></signal>"
      "</interface>");
}

bool NotificationServer::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // Returning false leaves messages for other interfaces to QtDBus itself.
  if (message.interface() != kInterface) return false;
  const QString member = message.member();
  const QList<QVariant> args = message.arguments();
  if (member == QLatin1String("GetCapabilities")) {
    connection.send(message.createReply(QVariant(capabilities_)));
    return true;
  }
  if (member == QLatin1String("GetServerInformation")) {
    connection.send(message.createReply(QList<QVariant>{QStringLiteral("test"), QStringLiteral("nork"),
                                                        QStringLiteral("1"), QStringLiteral("1.2")}));
    return true;
  }
  if (member == QLatin1String("CloseNotification") && args.size() == 1) {
    connection.send(message.createReply());
    // The signal follows the reply and carries the id the caller gave, whether or not a Notify
    // call ever got it.
    close(args[0].toUInt(), 3);
    return true;
  }
  if (member == QLatin1String("Notify") && args.size() == 8) {
    NotifyCall c;
    // Each call gets a new id, even one that names a notification to replace; `replacesId` is only
    // recorded.
    c.id = ++nextId_;
    c.appName = args[0].toString();
    c.replacesId = args[1].toUInt();
    c.icon = args[2].toString();
    c.summary = args[3].toString();
    c.body = args[4].toString();
    c.actions = asTexts(args[5]);
    c.hints = asMap(args[6]);
    c.timeout = args[7].toInt();
    // Recorded before the reply goes out, so a client that has its id is already in the list.
    calls_ << c;
    connection.send(message.createReply(QVariant(c.id)));
    return true;
  }
  // A known method with the wrong number of arguments also ends here: Notify with seven gets
  // UnknownMethod. The result is still true, because the message has been answered.
  connection.send(message.createErrorReply(QDBusError::UnknownMethod, member));
  return true;
}

}  // namespace nork::test
