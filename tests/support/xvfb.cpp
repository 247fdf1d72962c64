/*
 * Runs Xvfb as a child process and takes the display number from its standard output. Both start
 * overloads lead to the same launch, which blocks until a full line has been read, and the
 * destructor stops a server that is still up.
 */
#include "xvfb.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include "child_guard.h"

namespace nork::test {

Xvfb::~Xvfb() {
  if (server_.state() != QProcess::NotRunning) {
    server_.terminate();
    server_.waitForFinished(5000);
  }
}

bool Xvfb::start(const QString& screen) {
  return start(QStringList{"-screen", "0", screen});
}

bool Xvfb::start(const QStringList& screens) {
  const QString xvfb = QStandardPaths::findExecutable("Xvfb");
  if (xvfb.isEmpty()) return false;
  // -displayfd names the display once the server accepts clients.
  server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  dieWithTest(server_);
  server_.start(xvfb, QStringList{"-displayfd", "1", "-nolisten", "tcp"} + screens);
  if (!server_.waitForStarted(5000)) return false;
  QByteArray number;
  QDeadlineTimer deadline(15000);
  // The number may arrive in pieces, so the newline is what shows it is complete.
  while (!number.contains('\n') && !deadline.hasExpired() && server_.state() == QProcess::Running) {
    server_.waitForReadyRead(100);
    number += server_.readAllStandardOutput();
  }
  if (!number.contains('\n')) return false;
  display_ = ":" + QString::fromLatin1(number.trimmed());
  return true;
}

}  // namespace nork::test
