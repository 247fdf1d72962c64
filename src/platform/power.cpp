#include "platform/power.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>
#include <QtDBus/QDBusPendingReply>
#include <QtDBus/QDBusUnixFileDescriptor>

namespace nork {

namespace {

const QString login1 = QStringLiteral("org.freedesktop.login1");
const QString login1Path = QStringLiteral("/org/freedesktop/login1");
const QString login1Manager = QStringLiteral("org.freedesktop.login1.Manager");

// logind holds the inhibition while we hold the descriptor it sent.
struct Inhibition {
  QDBusUnixFileDescriptor fd;
};

class WakeWatch : public QObject {
  Q_OBJECT
 public:
  explicit WakeWatch(std::function<void()> woke) : woke_(std::move(woke)) {}

 public Q_SLOTS:
  void prepareForSleep(bool going) {
    if (!going && woke_) woke_();
  }

 private:
  std::function<void()> woke_;
};

}  // namespace

std::shared_ptr<void> keepAwake(const QString& reason) {
  auto inhibition = std::make_shared<Inhibition>();
  QDBusConnection bus = QDBusConnection::systemBus();
  if (!bus.isConnected()) return inhibition;
  QDBusMessage call =
      QDBusMessage::createMethodCall(login1, login1Path, login1Manager, QStringLiteral("Inhibit"));
  call << QStringLiteral("idle") << QStringLiteral("Nork") << reason << QStringLiteral("block");
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
  std::weak_ptr<Inhibition> weak = inhibition;
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [weak](QDBusPendingCallWatcher* w) {
    QDBusPendingReply<QDBusUnixFileDescriptor> reply = *w;
    // Dropped already: the descriptor closes with the reply.
    if (auto held = weak.lock(); held && reply.isValid()) held->fd = reply.value();
    w->deleteLater();
  });
  return inhibition;
}

std::shared_ptr<void> watchWake(std::function<void()> woke) {
  auto* watch = new WakeWatch(std::move(woke));
  QDBusConnection bus = QDBusConnection::systemBus();
  if (bus.isConnected())
    bus.connect(login1, login1Path, login1Manager, QStringLiteral("PrepareForSleep"), watch,
                SLOT(prepareForSleep(bool)));
  return std::shared_ptr<void>(watch, [](void* p) { static_cast<WakeWatch*>(p)->deleteLater(); });
}

}  // namespace nork

#include "power.moc"
