#pragma once

// A probe program the X11 suites start and talk to by lines on its standard
// output: waiting for its next answer, and stopping it whatever state it is in.

#include <QtCore/QDeadlineTimer>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QThread>
#include <algorithm>
#include <chrono>

namespace nork::test {

// Another program's answer can be held up far longer than a busy machine
// stretches our own work: no wait for one gives up sooner than this.
inline constexpr int kOtherProgramMs = 60000;

// Reads until a line starting with `start` arrives or `ms` pass; empty then or at exit.
inline QString lineWithin(QProcess& probe, const QString& start, int ms) {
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

// Waits for a line starting with `start`: at least kOtherProgramMs, whatever
// `ms` says; empty when none came or the program ended.
inline QString waitForLine(QProcess& probe, const QString& start, int ms = kOtherProgramMs) {
  return lineWithin(probe, start, std::max(ms, kOtherProgramMs));
}

// Asks `cond` every `stepMs` until it holds or `ms` have passed, without
// running this process's events: what it waits for happens in another
// program or on the X server.
template <typename Cond>
bool pollUntil(Cond cond, int ms, int stepMs = 20) {
  QDeadlineTimer deadline(ms);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(stepMs);
  }
  return true;
}

// Milliseconds on the machine's steady clock, the same in every process, to
// set a probe's trace beside the test's steps.
inline QString traceClock() {
  using namespace std::chrono;
  return QString::number(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count() %
                         10000000);
}

inline void stopProbe(QProcess& probe) {
  if (probe.state() == QProcess::NotRunning) return;
  probe.terminate();
  if (!probe.waitForFinished(3000)) probe.kill();
  probe.waitForFinished(3000);
}

}  // namespace nork::test
