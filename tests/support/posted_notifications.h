#pragma once

// A notifier that keeps what it is asked to post, in order, for tests of the
// jobs that tell the user through notifications.

#include "platform/notifications.h"

namespace nork::test {

class PostedNotifications : public Notifications {
 public:
  void setCategories(const QList<NotificationCategory>&) override {}
  void post(const Notification& n) override { posted << n; }
  QList<Notification> posted;
};

}  // namespace nork::test
