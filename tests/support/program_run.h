#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace testing {
class AssertionResult;
}

namespace nork::test {

// The real program, started as a user would on the offscreen platform, with
// NORK_TEST_STAGES set so it says on standard output when each step of its
// launch is done ("caught", "globals", "application", "ready"). Killed at the
// end if still running.
class ProgramRun {
 public:
  // `extra` is added to this process's environment (QT_QPA_PLATFORM=xcb and a
  // DISPLAY put it on an X server). With termBlocked the program starts with
  // SIGTERM blocked, so a signal sent before its own code runs waits for it
  // instead of killing it outright.
  // `args` are the program's arguments.
  explicit ProgramRun(const QProcessEnvironment& extra = {}, bool termBlocked = false,
                      const QStringList& args = {});
  ~ProgramRun();
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  bool started() { return process.waitForStarted(30000); }
  // Waits until the program has told `stage`; false if it ended first.
  bool waitForStage(const QString& stage, int timeoutMs = 60000);
  // Waits for the end; false if it is still running after the timeout.
  bool waitForEnd(int timeoutMs = 60000) { return process.waitForFinished(timeoutMs); }
  QStringList stages() const { return stages_; }

  QProcess process;

 private:
  QStringList stages_;
  QByteArray pending_;
};

// The most a quit's bound is stretched by the machine's pace: the program
// promises its bound on a loaded machine too.
constexpr double quitStretchCap = 3;

// SIGTERM to the program, which is to end cleanly (status 0) within
// `withinMs` of the signal, stretched by the machine's pace taken before the
// signal and again after the end, whichever is slower, but at most
// quitStretchCap times. Prints the time it took `during` its work.
testing::AssertionResult endsOnSigtermWithin(QProcess& process, qint64 withinMs, const char* during,
                                             int waitMs = 60000);
testing::AssertionResult endsOnSigtermWithin(ProgramRun& run, qint64 withinMs, const char* during,
                                             int waitMs = 60000);

}  // namespace nork::test
