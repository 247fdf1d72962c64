#pragma once

// A probe program the X11 suites start and talk to by lines on its standard
// output: waiting for its next answer, and stopping it whatever state it is in.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QString>

namespace nork::test {

// Reads until a line starting with `start` arrives; empty on timeout or exit.
inline QString waitForLine(QProcess& probe, const QString& start, int ms) {
  QDeadlineTimer deadline(ms);
  for (;;) {
    while (probe.canReadLine()) {
      const QString got = QString::fromUtf8(probe.readLine()).trimmed();
      if (got.startsWith(start)) return got;
    }
    if (deadline.hasExpired() || probe.state() == QProcess::NotRunning) return {};
    probe.waitForReadyRead(100);
  }
}

inline void stopProbe(QProcess& probe) {
  if (probe.state() == QProcess::NotRunning) return;
  probe.terminate();
  if (!probe.waitForFinished(3000)) probe.kill();
  probe.waitForFinished(3000);
}

}  // namespace nork::test
