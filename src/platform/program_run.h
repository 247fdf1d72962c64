#pragma once

// The one way an outside program is run: arguments as a list, its input
// written while its output is read, standard output and error read as they
// come and capped (the program is stopped past a cap), a time limit and then
// SIGTERM, SIGKILL after a grace. Asynchronous on the event loop of the thread
// that starts it; a blocking form for work that already runs off the main
// thread; a detached form for a program that outlives this one.

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "core/result.h"

namespace nork {

struct ProgramRunSpec {
  QString program;
  QStringList arguments;
  QString workingDirectory;               // empty: this process's
  QByteArray input;                       // all of standard input, closed after it
  QString inputFile;                      // or standard input read from this file
  qint64 outputCap = qint64(16) << 20;    // bytes of standard output; past them the program is stopped
  qint64 errorKept = qint64(64) << 10;    // the first bytes of standard error kept
  qint64 errorCap = qint64(16) << 20;     // bytes of standard error; past them the program is stopped
  std::chrono::milliseconds timeout{0};   // then SIGTERM; 0 for none
  std::chrono::milliseconds grace{2000};  // then SIGKILL
};

struct ProgramOutput {
  QByteArray out;
  QByteArray err;
  int exitCode = -1;
  bool crashed = false;  // ended by a signal (stop() included)
  bool exitedZero() const { return !crashed && exitCode == 0; }
};

class ProgramRun : public QObject {
  Q_OBJECT
 public:
  // Why the program was stopped before it ended on its own.
  enum class Halt { none, timedOut, tooMuchOutput, tooMuchError };
  using Finished = std::function<void(const Result<ProgramOutput>&)>;

  explicit ProgramRun(ProgramRunSpec spec, QObject* parent = nullptr);
  // A program still running is killed with its process group.
  ~ProgramRun() override;

  // Starts the program in a process group of its own; `done` is called once,
  // on this object's thread, when it has ended or failed to start. A failure:
  // it did not start, wrote past a cap, or outlived its time. Once it has
  // ended, what is left of its group is killed.
  void start(Finished done);
  // SIGTERM to its group now, SIGKILL after the grace.
  void stop();
  bool running() const;
  qint64 pid() const { return pid_; }
  // Once ended: whether it ran at all, what stopped it, and what it wrote up
  // to then (standard output is dropped past its cap).
  bool started() const { return started_; }
  Halt halted() const { return halt_; }
  const ProgramOutput& output() const { return output_; }

 private:
  void takeOut();
  void takeErr();
  void halt(Halt why);
  void signalGroup(int sig);
  void finish(Result<ProgramOutput> result);

  ProgramRunSpec spec_;
  QProcess process_;
  QTimer limit_;
  QTimer grace_;
  Finished done_;
  ProgramOutput output_;
  qint64 errSeen_ = 0;
  qint64 pid_ = 0;
  qint64 written_ = 0;
  Halt halt_ = Halt::none;
  bool started_ = false;
  bool stopping_ = false;
  bool finished_ = false;
};

// Runs the program to its end on the calling thread, which must not be the
// main thread. On a pool thread the pool may start another thread meanwhile.
Result<ProgramOutput> runProgram(const ProgramRunSpec& spec);

// A program meant to outlive this one (a server the next launch reuses, a
// script that works once this process has quit): no caps and no time limit,
// not tracked, never ended with this process. Its standard input reads
// nothing.
struct DetachedRunSpec {
  QString program;
  QStringList arguments;
  QString workingDirectory;                        // empty: this process's
  std::optional<QProcessEnvironment> environment;  // none: this process's
  bool quiet = true;  // its output and errors go nowhere; else where this process's go
};

// Starts it and returns its process id, or why it did not start in the
// system's words, for the caller to put in its own sentence.
Result<qint64> startDetached(const DetachedRunSpec& spec);

}  // namespace nork
