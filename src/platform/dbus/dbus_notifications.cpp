/*
 * Posts notifications over D-Bus without blocking and ties the service's later signals back to the
 * posts they concern. A post first asks for the service's capabilities, then sends Notify, and the
 * id in the reply becomes the key under which the post's user info and the answering service's bus
 * name are kept. Incoming signals are matched against that table and the current owner, and one
 * that fits neither is ignored. Each step continues from a reply callback, so the thread's event
 * loop must be running for a post to get through.
 */
#include "platform/dbus/dbus_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace nork {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method) {
  return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// Calls back on this thread with the reply once it arrives; never waits.
template <typename F>
void whenAnswered(QObject* context, const QDBusPendingCall& pending, F done) {
  // `context` is both the watcher's parent and the connection's receiver, so if it is destroyed
  // first the callback never runs; this is what lets callers capture `this`.
  auto* watcher = new QDBusPendingCallWatcher(pending, context);
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                   [done = std::move(done)](QDBusPendingCallWatcher* w) {
                     // Deferred because the watcher is still emitting its signal, and `done` reads
                     // from it next.
                     w->deleteLater();
                     done(*w);
                   });
}

}  // namespace

DBusNotifications::DBusNotifications(const QDBusConnection& bus, QObject* parent)
    : Notifications(parent), bus_(bus) {
  if (!bus_.isConnected()) return;
  // Any peer on the bus can emit these; fromService decides whom to believe.
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"), this,
               SLOT(actionInvoked(uint, QString, QDBusMessage)));
  bus_.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
               SLOT(notificationClosed(uint, uint, QDBusMessage)));

  // Set up before the owner is asked for below, so that a change in between is not missed.
  auto* watcher = new QDBusServiceWatcher(kService, bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& owner) {
            // Ids are the old service's; a new one may hand out the same numbers.
            owner_ = owner;
            posted_.clear();
          });
  QDBusMessage ask = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
  ask << kService;
  whenAnswered(this, bus_.asyncCall(ask), [this](QDBusPendingCallWatcher& w) {
    const QDBusPendingReply<QString> reply = w;
    // An owner already reported by the watcher is kept over this reply; an error reply, as when
    // nobody owns the name, leaves it empty.
    if (reply.isValid() && owner_.isEmpty()) owner_ = reply.value();
  });
}

void DBusNotifications::setCategories(const QList<NotificationCategory>& categories) {
  categories_.clear();
  for (const NotificationCategory& c : categories) categories_.insert(c.id, c.actions);
}

void DBusNotifications::post(const Notification& notification) {
  if (!bus_.isConnected()) return;
  // Markup in the body is read only by services that say they read it.
  whenAnswered(this, bus_.asyncCall(call(QStringLiteral("GetCapabilities"))),
               [this, notification](QDBusPendingCallWatcher& w) {
                 const QDBusPendingReply<QStringList> caps = w;
                 if (caps.isError()) return;  // no service: nobody to show it
                 send(notification, caps.value().contains(QStringLiteral("body-markup")));
               });
}

void DBusNotifications::send(const Notification& n, bool markup) {
  QStringList actions{defaultNotificationAction, QString()};
  // The list is flat, id then title: one action "open" titled "Open" gives the default id, "",
  // "open", "Open". An unknown category adds nothing, leaving just the default action.
  for (const NotificationAction& a : categories_.value(n.category)) actions << a.id << a.title;
  const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
  QDBusMessage notify = call(QStringLiteral("Notify"));
  // The 0 means that no earlier notification is replaced, and the final -1 leaves the expiry time
  // to the service.
  notify << QStringLiteral("Nork") << 0u << QString() << n.title << (markup ? n.body.toHtmlEscaped() : n.body)
         << actions << hints << -1;
  const QVariantMap info = n.userInfo;
  whenAnswered(this, bus_.asyncCall(notify), [this, info](QDBusPendingCallWatcher& w) {
    const QDBusPendingReply<uint> reply = w;
    if (reply.isError()) return;
    // The reply's sender is a unique bus name, the form signals carry too, so fromService can
    // compare the two directly.
    posted_.insert(reply.value(), Posted{reply.reply().service(), info});
  });
}

const DBusNotifications::Posted* DBusNotifications::fromService(uint id, const QDBusMessage& message) const {
  const QString sender = message.service();
  if (owner_.isEmpty() || sender != owner_) return nullptr;
  const auto it = posted_.constFind(id);
  if (it == posted_.constEnd() || it->server != sender) return nullptr;
  // Points into posted_, so it holds only until that table next changes.
  return &*it;
}

void DBusNotifications::actionInvoked(uint id, const QString& action, const QDBusMessage& message) {
  if (const Posted* p = fromService(id, message)) {
    // Copied before the signal goes out, since a receiver may cause posted_ to change while `p`
    // points into it.
    const QVariantMap info = p->userInfo;
    Q_EMIT answered(action, info);
  }
}

void DBusNotifications::notificationClosed(uint id, uint, const QDBusMessage& message) {
  // An action arriving after this finds no entry and is dropped.
  if (fromService(id, message)) posted_.remove(id);
}

std::unique_ptr<Notifications> sessionNotifications() {
  // Never start a bus of our own: a bus nobody else uses has no one to show
  // notifications, and starting one would wait on a process.
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  const bool hasBus = !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
                      (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
  // The name given in the other case belongs to no opened connection, so the object starts
  // unconnected and its posts do nothing.
  return std::make_unique<DBusNotifications>(hasBus ? QDBusConnection::sessionBus()
                                                    : QDBusConnection(QStringLiteral("nork-no-session-bus")));
}

}  // namespace nork
