#pragma once

// User notifications of the desktop: shown at once, with the action buttons of
// their category; a click on one, or on the notification itself, comes back as
// `answered` with the notification's user info.

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>

namespace nork {

struct NotificationAction {
  QString id;
  QString title;
};

// A named set of action buttons that notifications refer to.
struct NotificationCategory {
  QString id;
  QList<NotificationAction> actions;
};

struct Notification {
  QString title;
  QString body;  // plain text
  QString category;
  QVariantMap userInfo;  // kept in the process, handed back with the answer
};

// The action id of a click on the notification itself.
inline const QString defaultNotificationAction = QStringLiteral("default");

class Notifications : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // Replaces the categories that notifications can name.
  virtual void setCategories(const QList<NotificationCategory>& categories) = 0;
  // Shows the notification; nothing happens where none can be shown.
  virtual void post(const Notification& notification) = 0;

 Q_SIGNALS:
  // The user answered a notification this process posted.
  void answered(const QString& action, const QVariantMap& userInfo);
};

// The notifications of the desktop session; they show nothing when the
// process has no session bus.
std::unique_ptr<Notifications> sessionNotifications();

}  // namespace nork
