#pragma once
// A desktop notification service for tests, on a bus the test gives it: it
// records every Notify call and sends the signals a real service sends when the
// user answers or a notification closes.

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace nork::test {

struct NotifyCall {
  uint id = 0;  // what the service answered
  QString appName;
  uint replacesId = 0;
  QString icon;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
  int timeout = 0;
};

class NotificationServer : public QDBusVirtualObject {
  Q_OBJECT
 public:
  explicit NotificationServer(const QDBusConnection& bus,
                              QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")});
  ~NotificationServer() override;

  // Takes the service name; false when the bus refused it.
  bool start();
  // Gives the name up again, as a service does when it ends.
  void stop();
  // This connection's unique name on the bus.
  QString uniqueName() const { return bus_.baseService(); }

  QList<NotifyCall> calls() const { return calls_; }
  // Spins the event loop until `count` Notify calls have arrived.
  // Generous: on a busy machine a child or a bus message may take seconds.
  bool waitForCalls(int count, int timeoutMs = 30000) const;

  // What the service sends when the user clicks an action (or "default").
  void invoke(uint id, const QString& action);
  void close(uint id, uint reason = 2);

  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  QDBusConnection bus_;
  QStringList capabilities_;
  QList<NotifyCall> calls_;
  uint nextId_ = 0;
  bool started_ = false;
};

}  // namespace nork::test
