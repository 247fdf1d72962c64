#pragma once

// Children a test starts (daemons, probes, the program itself) must not
// outlive it, also when it crashes or is killed: the kernel sends them
// SIGKILL as soon as the test's thread that started them ends.

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <functional>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace nork::test {

// Run in the child between fork and exec; only async-signal-safe calls.
inline void dieWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  // The parent may have gone before the request was made.
  if (::getppid() != parent) ::_exit(127);
}

// Makes `process` die with this test, before the process's own `more` set-up.
inline void dieWithTest(QProcess& process, std::function<void()> more = {}) {
  const pid_t parent = ::getpid();
  process.setChildProcessModifier([parent, more = std::move(more)] {
    dieWithParent(parent);
    if (more) more();
  });
}

// Gone, or dead and waiting to be reaped by someone else.
inline bool processGone(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close >= 0 && line.mid(close + 2, 1) == "Z";
}

}  // namespace nork::test
