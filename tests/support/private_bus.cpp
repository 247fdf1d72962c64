/*
 * Writes a bus configuration into a temporary folder, runs dbus-daemon on it in the foreground and
 * takes the address the daemon prints as the sign that the bus is up. Every early return in the
 * constructor leaves that address empty, which is what isRunning() looks at. Connections are
 * handed out under recorded names, and the destructor closes those before it ends the daemon.
 */
#include "private_bus.h"

#include <QFile>
#include <QUuid>

#include "child_guard.h"

namespace nork::test {

PrivateBus::PrivateBus() {
  if (!dir_.isValid()) return;
  // No service files: nothing is started on demand, only what the test puts there.
  const QByteArray config =
      "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
      "<busconfig>\n"
      "  <type>session</type>\n"
      "  <listen>unix:path=" +
      dir_.filePath("bus").toUtf8() +
      "</listen>\n"
      "  <auth>EXTERNAL</auth>\n"
      "  <policy context=\"default\">\n"
      "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
      "    <allow eavesdrop=\"true\"/>\n"
      "    <allow own=\"*\"/>\n"
      "  </policy>\n"
      "</busconfig>\n";
  QFile file(dir_.filePath("bus.conf"));
  if (!file.open(QIODevice::WriteOnly) || file.write(config) != config.size()) return;
  // Flushes the buffered text to the file: the daemon opens it by name as soon as it starts.
  file.close();

  dieWithTest(daemon_);
  daemon_.setStandardErrorFile(QProcess::nullDevice());  // warns about its fd limit as root
  daemon_.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--config-file=") + file.fileName(), QStringLiteral("--print-address"),
                 QStringLiteral("--nofork")});
  if (!daemon_.waitForStarted(5000)) return;
  // The address may come in pieces, so reading goes on to the newline; each wait has five seconds
  // of its own.
  QByteArray line;
  while (!line.contains('\n') && daemon_.waitForReadyRead(5000)) line += daemon_.readAllStandardOutput();
  address_ = QString::fromUtf8(line.trimmed());
}

PrivateBus::~PrivateBus() {
  for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
  if (daemon_.state() != QProcess::NotRunning) {
    daemon_.terminate();
    if (!daemon_.waitForFinished(3000)) {
      daemon_.kill();
      daemon_.waitForFinished(3000);
    }
  }
}

QDBusConnection PrivateBus::connect(const QString& name) {
  // Connection names are process-wide; keep each bus's own apart.
  const QString unique = name + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces);
  names_ << unique;
  return QDBusConnection::connectToBus(address_, unique);
}

}  // namespace nork::test
