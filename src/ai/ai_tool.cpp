#include "ai/ai_tool.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QPromise>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include "core/constants.h"
#include "core/globals.h"
#include "core/log.h"
#include "platform/child_processes.h"
#include "platform/private_folders.h"

namespace nork {

namespace {

using namespace std::chrono;

const QString kNoStart = QStringLiteral("Не вдалося запустити Nork AI");
const QString kNoAnswer = QStringLiteral("Nork AI не відповів");
const QString kNoInput = QStringLiteral("Не вдалося передати текст Nork AI");
const QString kTooLong = QStringLiteral("Відповідь Nork AI завелика");
// A failure text goes into an error line and a notification.
constexpr qsizetype kFailureChars = 1000;
// Standard error only feeds the failure text: its first part is kept, the
// rest read and dropped. A tool that floods it past the second limit is
// stopped: it is not answering, and draining it costs the program's time.
constexpr qint64 kErrKept = 64 << 10;
constexpr qint64 kErrFlood = 16 << 20;

// The folder is removed with its contents when the process ends normally.
class WorkFolder {
 public:
  ~WorkFolder() {
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
  }

  QString path() {
    QMutexLocker lock(&mutex_);
    struct stat st {};
    const QByteArray native = QFile::encodeName(path_);
    if (!path_.isEmpty() && ::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::getuid() && (st.st_mode & 077) == 0)
      return path_;
    path_ = make();
    return path_;
  }

 private:
  // Mode 0700, a name nobody had; one a crash left is removed at the next start.
  static QString make() { return makePrivateFolder(QStringLiteral("ai"), true); }

  QMutex mutex_;
  QString path_;
};

WorkFolder& workFolder() {
  static WorkFolder folder;
  return folder;
}

// A new file of ours only, never through a link or onto an existing name.
bool createPrivate(const QString& path, const QByteArray& bytes) {
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  qsizetype done = 0;
  bool ok = true;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += n;
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

struct RunFiles {
  QString folder, in;
  bool input = false;  // the material is in place
};

RunFiles prepare(const QByteArray& input) {
  RunFiles files;
  files.folder = workFolder().path();
  if (files.folder.isEmpty()) return files;
  const QString base = files.folder + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces);
  files.in = base + QStringLiteral(".in");
  files.input = createPrivate(files.in, input);
  return files;
}

// Removes the run's files.
void cleanUp(const RunFiles& files) {
  if (!files.in.isEmpty() && !QFile::remove(files.in) && QFileInfo::exists(files.in))
    qCDebug(lcAi) << "an input file stayed behind";
}

enum class RunEnd { failedToStart, exited, crashed };

// Names the file, so that the user knows what to put where.
QString noStartText(const QString& tool) {
  const QFileInfo file(tool);
  if (!file.exists()) return kNoStart + QStringLiteral(": не знайдено файл %1").arg(tool);
  if (!file.isFile() || !file.isExecutable())
    return kNoStart + QStringLiteral(": файл %1 не можна виконати").arg(tool);
  return kNoStart;
}

// One run of the tool on this thread's event loop: started in its own process
// group, stopped with SIGTERM at the limit and with SIGKILL after the grace.
class ToolRun {
 public:
  ToolRun(const RunFiles& files, const QString& prompt, const AiToolLimits& limits) : limits_(limits) {
    process_.setProgram(globals().claude);
    // Exactly these, in this order; the empty one keeps the tool without tools.
    process_.setArguments({QStringLiteral("-p"), prompt, QStringLiteral("--tools"), QString(),
                           QStringLiteral("--no-session-persistence")});
    process_.setWorkingDirectory(files.folder);
    process_.setStandardInputFile(files.in);
    const pid_t parent = ::getpid();
    process_.setChildProcessModifier([parent] {
      ::setpgid(0, 0);
      // Not left running when the program dies without quitting.
      endWithParent(parent);
      // The application may hold SIGTERM blocked on some thread; the tool must not.
      sigset_t term;
      sigemptyset(&term);
      sigaddset(&term, SIGTERM);
      ::sigprocmask(SIG_UNBLOCK, &term, nullptr);
    });

    QObject::connect(&process_, &QProcess::readyReadStandardOutput, &process_, [this] { take(); });
    QObject::connect(&process_, &QProcess::readyReadStandardError, &process_, [this] { takeErr(); });
    QObject::connect(&process_, &QProcess::errorOccurred, &process_, [this](QProcess::ProcessError e) {
      if (e == QProcess::FailedToStart) end(RunEnd::failedToStart);
    });
    QObject::connect(&process_, &QProcess::finished, &process_, [this](int, QProcess::ExitStatus status) {
      take();
      takeErr();
      // Helpers the tool left behind in its group go with it once it was stopped.
      if (stopped_) signalGroup(SIGKILL);
      end(status == QProcess::NormalExit ? RunEnd::exited : RunEnd::crashed);
    });

    limit_.setSingleShot(true);
    grace_.setSingleShot(true);
    QObject::connect(&limit_, &QTimer::timeout, &process_, [this] { stop(); });
    QObject::connect(&grace_, &QTimer::timeout, &process_, [this] { signalGroup(SIGKILL); });
  }

  ~ToolRun() {
    if (process_.state() != QProcess::NotRunning) {
      signalGroup(SIGKILL);
      process_.waitForFinished(1000);
    }
    if (pgid_ > 0) untrackChild(pgid_);
  }

  QFuture<RunEnd> start() {
    ended_.start();
    QFuture<RunEnd> future = ended_.future();
    process_.start();
    if (process_.state() != QProcess::NotRunning) {
      pgid_ = pid_t(process_.processId());
      // Ended with the program when it quits.
      trackChild(pgid_, true);
      limit_.start(limits_.timeout);
    }
    return future;
  }

  QByteArray out() const { return out_; }
  QByteArray err() const { return err_; }
  bool tooLong() const { return tooLong_; }
  int exitCode() const { return process_.exitCode(); }

 private:
  void take() {
    const QByteArray more = process_.readAllStandardOutput();
    if (tooLong_) return;
    if (out_.size() + more.size() > limits_.maxOutput) {
      tooLong_ = true;
      out_.clear();
      stop();
      return;
    }
    out_ += more;
  }

  void takeErr() {
    const QByteArray more = process_.readAllStandardError();
    errSeen_ += more.size();
    if (err_.size() < kErrKept) err_ += more.left(kErrKept - err_.size());
    if (errSeen_ > kErrFlood) stop();
  }

  void stop() {
    if (stopped_ || process_.state() == QProcess::NotRunning) return;
    stopped_ = true;
    limit_.stop();
    signalGroup(SIGTERM);
    grace_.start(limits_.grace);
  }

  void signalGroup(int sig) {
    if (pgid_ > 0) ::kill(-pgid_, sig);
  }

  void end(RunEnd how) {
    if (done_) return;
    done_ = true;
    limit_.stop();
    grace_.stop();
    ended_.addResult(how);
    ended_.finish();
  }

  AiToolLimits limits_;
  QProcess process_;
  QTimer limit_, grace_;
  QPromise<RunEnd> ended_;
  QByteArray out_;
  QByteArray err_;
  qint64 errSeen_ = 0;
  pid_t pgid_ = 0;
  bool stopped_ = false;
  bool tooLong_ = false;
  bool done_ = false;
};

}  // namespace

AiToolLimits aiToolLimits() {
  AiToolLimits limits{duration_cast<milliseconds>(duration<double>(aiTimeout)), seconds(10),
                      qint64(64) << 20};
  bool ok = false;
  const int testMs = qEnvironmentVariableIntValue("NORK_TEST_AI_TIMEOUT_MS", &ok);
  if (ok && testMs > 0) limits.timeout = limits.grace = milliseconds(testMs);
  return limits;
}

QString aiWorkFolder() {
  return workFolder().path();
}

QThreadPool* aiPool() {
  // Never joined at exit: a slow disk must not hold the quit.
  static QThreadPool* pool = [] {
    auto* p = new QThreadPool;
    p->setMaxThreadCount(4);
    return p;
  }();
  return pool;
}

QString aiFailureText(const QString& out, const QString& err) {
  QString text = (out + err).trimmed();
  if (text.isEmpty()) return kNoAnswer;
  // The two-word name first, so that it is replaced whole.
  text.replace(QStringLiteral("Claude Code"), QStringLiteral("Nork AI"));
  text.replace(QStringLiteral("Claude"), QStringLiteral("Nork AI"));
  if (text.size() > kFailureChars) text = text.left(kFailureChars) + QStringLiteral("…");
  return text;
}

QCoro::Task<Result<QString>> askClaude(QString prompt, QByteArray input) {
  const AiToolLimits limits = aiToolLimits();
  QFuture<RunFiles> preparing = QtConcurrent::run(aiPool(), [input] { return prepare(input); });
  const RunFiles files = co_await preparing;

  if (!files.input) {
    // Without its material the tool would answer about nothing.
    QFuture<void> removing = QtConcurrent::run(aiPool(), [files] { cleanUp(files); });
    co_await removing;
    co_return Failure{kNoInput};
  }

  auto run = std::make_unique<ToolRun>(files, prompt, limits);
  const RunEnd how = co_await run->start();
  const QString out = QString::fromUtf8(run->out());
  const QString err = QString::fromUtf8(run->err());
  const bool tooLong = run->tooLong();
  const int code = run->exitCode();
  run.reset();

  const bool answered = how == RunEnd::exited && code == 0 && !tooLong && !out.trimmed().isEmpty();
  QFuture<void> finishing = QtConcurrent::run(aiPool(), [files] { cleanUp(files); });
  co_await finishing;

  if (how == RunEnd::failedToStart) co_return Failure{noStartText(globals().claude)};
  if (tooLong) co_return Failure{kTooLong};
  if (answered) co_return out;
  co_return Failure{aiFailureText(out, err)};
}

}  // namespace nork
