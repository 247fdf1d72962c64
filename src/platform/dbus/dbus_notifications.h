#pragma once

// Notifications through the desktop's notification service
// (org.freedesktop.Notifications) on a D-Bus connection.

#include <QDBusConnection>
#include <QHash>

#include "platform/notifications.h"

class QDBusMessage;

namespace nork {

class DBusNotifications : public Notifications {
  Q_OBJECT
 public:
  // A connection that is not connected makes every post do nothing.
  explicit DBusNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

  void setCategories(const QList<NotificationCategory>& categories) override;
  void post(const Notification& notification) override;

  // The notifications posted here that the service still shows.
  qsizetype shown() const { return posted_.size(); }

 private Q_SLOTS:
  void actionInvoked(uint id, const QString& action, const QDBusMessage& message);
  void notificationClosed(uint id, uint reason, const QDBusMessage& message);

 private:
  struct Posted {
    QString server;  // unique bus name of the service that showed it
    QVariantMap userInfo;
  };
  void send(const Notification& notification, bool markup);
  // The answer is the service's own, about a notification it showed for us.
  const Posted* fromService(uint id, const QDBusMessage& message) const;

  QDBusConnection bus_;
  QString owner_;  // unique name now owning the service name; "" when none
  QHash<QString, QList<NotificationAction>> categories_;
  QHash<uint, Posted> posted_;
};

}  // namespace nork
