/*
 * Starts the program under test as a child process, follows its launch by the lines it prints, and
 * measures how long it takes to end on SIGTERM. Output is gathered in pending_ and cut into
 * finished lines in stages_, which is kept, so a stage told earlier is still found by a later
 * wait.
 */
#include "program_run.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>

#include "child_guard.h"
#include "machine_pace.h"

namespace nork::test {

ProgramRun::ProgramRun(const QProcessEnvironment& extra, bool termBlocked, const QStringList& args) {
  auto env = QProcessEnvironment::systemEnvironment();
  env.insert("QT_QPA_PLATFORM", "offscreen");
  env.insert("NORK_TEST_STAGES", "1");
  // Goes in last, so the caller's values win over those set above.
  env.insert(extra);
  process.setProcessEnvironment(env);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (termBlocked) {
    dieWithTest(process, [] {
      // A blocked signal stays blocked across exec, so the program begins with this mask.
      sigset_t term;
      sigemptyset(&term);
      sigaddset(&term, SIGTERM);
      ::sigprocmask(SIG_BLOCK, &term, nullptr);
    });
  } else {
    dieWithTest(process);
  }
  // The same tests time an optimized build of the program when it is named.
  process.start(qEnvironmentVariable("NORK_SUITE_PROGRAM", QStringLiteral(NORK_APP_PATH)), args);
}

ProgramRun::~ProgramRun() {
  if (process.state() == QProcess::NotRunning) return;
  process.kill();
  process.waitForFinished(30000);
}

bool ProgramRun::waitForStage(const QString& stage, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  for (;;) {
    pending_ += process.readAllStandardOutput();
    // Takes whole lines only; what follows the last newline stays for the next read.
    for (qsizetype end = pending_.indexOf('\n'); end >= 0; end = pending_.indexOf('\n')) {
      stages_ << QString::fromUtf8(pending_.left(end));
      pending_.remove(0, end + 1);
    }
    // Looked at before giving up, so a stage already read counts even when the program has ended.
    if (stages_.contains(stage)) return true;
    if (deadline.hasExpired() || process.state() == QProcess::NotRunning) return false;
    // With 30 ms left this waits up to 30, with 5000 left up to 100, and never less than 1.
    process.waitForReadyRead(int(qBound(qint64(1), deadline.remainingTime(), qint64(100))));
  }
}

testing::AssertionResult endsOnSigtermWithin(QProcess& process, qint64 withinMs, const char* during,
                                             int waitMs) {
  const double before = machineStretch();
  QElapsedTimer ending;
  ending.start();
  process.terminate();
  if (!process.waitForFinished(waitMs))
    return testing::AssertionFailure() << "still running " << waitMs / 1000 << " s after SIGTERM";
  const qint64 took = ending.elapsed();
  // With 2000 ms allowed and paces of 1.5 and 2.5 the bound is 5000 ms; a pace of 5 is cut to 3
  // and gives 6000 ms.
  const double pace = std::min(quitStretchCap, std::max(before, machineStretch()));
  const qint64 bound = qint64(double(withinMs) * pace);
  std::printf("ended %lld ms after SIGTERM during %s (bound %lld ms, pace %.1f)\n", took, during, bound,
              pace);
  std::fflush(stdout);
  if (took >= bound) return testing::AssertionFailure() << "ended " << took << " ms after SIGTERM";
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return testing::AssertionFailure() << "did not end cleanly: exit code " << process.exitCode();
  return testing::AssertionSuccess();
}

testing::AssertionResult endsOnSigtermWithin(ProgramRun& run, qint64 withinMs, const char* during,
                                             int waitMs) {
  return endsOnSigtermWithin(run.process, withinMs, during, waitMs);
}

}  // namespace nork::test
