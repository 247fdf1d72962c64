#pragma once
// A D-Bus bus of one test's own: a dbus-daemon child process listening in a
// temporary folder, with connections to it under names of their own.

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace nork::test {

class PrivateBus {
 public:
  // Starts the daemon and waits until it tells its address.
  PrivateBus();
  ~PrivateBus();
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  bool isRunning() const { return !address_.isEmpty(); }
  QString address() const { return address_; }
  // A new connection to this bus, closed when the bus goes.
  QDBusConnection connect(const QString& name);

 private:
  QTemporaryDir dir_;
  QProcess daemon_;
  QString address_;
  QStringList names_;
};

}  // namespace nork::test
