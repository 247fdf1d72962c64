#include "platform/program_run.h"

#include <QtCore/QEventLoop>
#include <QtCore/QFileInfo>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>
#include <optional>

#include <unistd.h>
#include <csignal>

#include "platform/child_processes.h"

namespace nork {

namespace {

// Standard input goes in pieces, so output is read between them.
constexpr qint64 inputPiece = 64 << 10;

QString nameOf(const QString& program) {
  return QFileInfo(program).fileName();
}

QString haltText(ProgramRun::Halt why, const QString& name) {
  if (why == ProgramRun::Halt::timedOut)
    return QStringLiteral("%1 не закінчила роботу вчасно — її зупинено").arg(name);
  return QStringLiteral("%1 вивела забагато — її зупинено").arg(name);
}

}  // namespace

ProgramRun::ProgramRun(ProgramRunSpec spec, QObject* parent) : QObject(parent), spec_(std::move(spec)) {
  process_.setProgram(spec_.program);
  process_.setArguments(spec_.arguments);
  if (!spec_.workingDirectory.isEmpty()) process_.setWorkingDirectory(spec_.workingDirectory);
  if (!spec_.inputFile.isEmpty()) process_.setStandardInputFile(spec_.inputFile);
  const pid_t parentPid = ::getpid();
  process_.setChildProcessModifier([parentPid] {
    ::setpgid(0, 0);
    endWithParent(parentPid);
    // The application may hold SIGTERM blocked on some thread; the child must not.
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    ::sigprocmask(SIG_UNBLOCK, &term, nullptr);
  });
  connect(&process_, &QProcess::readyReadStandardOutput, this, &ProgramRun::takeOut);
  connect(&process_, &QProcess::readyReadStandardError, this, &ProgramRun::takeErr);
  connect(&process_, &QProcess::bytesWritten, this, [this] {
    if (written_ < spec_.input.size()) {
      const QByteArray piece = spec_.input.mid(written_, inputPiece);
      written_ += process_.write(piece);
    } else if (process_.bytesToWrite() == 0) {
      process_.closeWriteChannel();
    }
  });
  connect(&process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    // The fork may have given an id before the program failed to start: none ran.
    if (pid_ > 0) untrackChild(pid_);
    pid_ = 0;
    started_ = false;
    finish(Failure{QStringLiteral("Не вдалося запустити %1").arg(nameOf(spec_.program))});
  });
  connect(&process_, &QProcess::finished, this, [this](int code, QProcess::ExitStatus status) {
    takeOut();
    takeErr();
    // Whatever it left behind in its group (a helper, a program it started in
    // the background) goes with it, whether it ended on its own or was stopped.
    signalGroup(SIGKILL);
    output_.exitCode = code;
    output_.crashed = status != QProcess::NormalExit;
    if (halt_ != Halt::none)
      finish(Failure{haltText(halt_, nameOf(spec_.program))});
    else
      finish(output_);
  });
  limit_.setSingleShot(true);
  grace_.setSingleShot(true);
  connect(&limit_, &QTimer::timeout, this, [this] { halt(Halt::timedOut); });
  connect(&grace_, &QTimer::timeout, this, [this] { signalGroup(SIGKILL); });
}

ProgramRun::~ProgramRun() {
  if (process_.state() != QProcess::NotRunning) {
    signalGroup(SIGKILL);
    process_.waitForFinished(1000);
  }
  if (pid_ > 0) untrackChild(pid_);
}

void ProgramRun::start(Finished done) {
  done_ = std::move(done);
  process_.start();
  if (process_.state() == QProcess::NotRunning) return;  // told through errorOccurred
  started_ = true;
  pid_ = process_.processId();
  trackChild(pid_, true);
  if (spec_.timeout.count() > 0) limit_.start(spec_.timeout);
  if (!spec_.inputFile.isEmpty()) return;
  written_ = process_.write(spec_.input.left(inputPiece));
  if (spec_.input.isEmpty()) process_.closeWriteChannel();
}

void ProgramRun::stop() {
  if (stopping_ || process_.state() == QProcess::NotRunning) return;
  stopping_ = true;
  limit_.stop();
  signalGroup(SIGTERM);
  grace_.start(spec_.grace);
}

bool ProgramRun::running() const {
  return process_.state() != QProcess::NotRunning;
}

void ProgramRun::takeOut() {
  const QByteArray more = process_.readAllStandardOutput();
  if (halt_ == Halt::tooMuchOutput) return;
  if (output_.out.size() + more.size() > spec_.outputCap) {
    output_.out.clear();
    halt(Halt::tooMuchOutput);
    return;
  }
  output_.out += more;
}

void ProgramRun::takeErr() {
  const QByteArray more = process_.readAllStandardError();
  errSeen_ += more.size();
  if (output_.err.size() < spec_.errorKept) output_.err += more.left(spec_.errorKept - output_.err.size());
  if (errSeen_ > spec_.errorCap && halt_ == Halt::none) halt(Halt::tooMuchError);
}

void ProgramRun::halt(Halt why) {
  if (halt_ == Halt::none) halt_ = why;
  stop();
}

void ProgramRun::signalGroup(int sig) {
  if (pid_ > 0) ::kill(-pid_t(pid_), sig);
}

void ProgramRun::finish(Result<ProgramOutput> result) {
  if (finished_) return;
  finished_ = true;
  limit_.stop();
  grace_.stop();
  if (pid_ > 0) untrackChild(pid_);
  if (done_) done_(result);
}

Result<ProgramOutput> runProgram(const ProgramRunSpec& spec) {
  std::optional<Result<ProgramOutput>> outcome;
  QEventLoop loop;
  ProgramRun run(spec);
  run.start([&](const Result<ProgramOutput>& result) {
    outcome = result;
    loop.quit();
  });
  // A pool thread waiting here hands its place to other work meanwhile.
  QThreadPool* pool = QThreadPool::globalInstance();
  const bool pooled = pool->contains(QThread::currentThread());
  if (pooled) pool->releaseThread();
  if (!outcome) loop.exec();
  if (pooled) pool->reserveThread();
  return std::move(*outcome);
}

Result<qint64> startDetached(const DetachedRunSpec& spec) {
  QProcess process;
  process.setProgram(spec.program);
  process.setArguments(spec.arguments);
  if (!spec.workingDirectory.isEmpty()) process.setWorkingDirectory(spec.workingDirectory);
  if (spec.environment) process.setProcessEnvironment(*spec.environment);
  process.setStandardInputFile(QProcess::nullDevice());
  if (spec.quiet) {
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
  }
  qint64 pid = 0;
  if (!process.startDetached(&pid)) return Failure{process.errorString()};
  return pid;
}

}  // namespace nork
