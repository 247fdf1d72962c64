#include "ai/ai_tool.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QPromise>
#include <QScopeGuard>
#include <QThreadPool>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/constants.h"
#include "core/globals.h"
#include "core/log.h"
#include "platform/private_folders.h"
#include "platform/program_run.h"

namespace nork {

namespace {

using namespace std::chrono;

const QString kNoStart = QStringLiteral("Не вдалося запустити Nork AI");
const QString kNoAnswer = QStringLiteral("Nork AI не відповів");
const QString kNoInput = QStringLiteral("Не вдалося передати текст Nork AI");
const QString kTooLong = QStringLiteral("Відповідь Nork AI завелика");
// A failure text goes into an error line and a notification.
constexpr qsizetype kFailureChars = 1000;

// The folder is removed with its contents when the process ends normally.
class WorkFolder {
 public:
  ~WorkFolder() { remove(); }

  // From the thread that ends the process too: a thread held in path() is
  // not waited for long.
  void remove() {
    if (!mutex_.tryLock(100)) return;
    if (!path_.isEmpty()) QDir(path_).removeRecursively();
    path_.clear();
    mutex_.unlock();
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

// Names the file, so that the user knows what to put where.
QString noStartText(const QString& tool) {
  const QFileInfo file(tool);
  if (!file.exists()) return kNoStart + QStringLiteral(": не знайдено файл %1").arg(tool);
  if (!file.isFile() || !file.isExecutable())
    return kNoStart + QStringLiteral(": файл %1 не можна виконати").arg(tool);
  return kNoStart;
}

ProgramRunSpec toolSpec(const RunFiles& files, const QString& prompt, const AiToolLimits& limits) {
  ProgramRunSpec spec;
  spec.program = globals().claude;
  // Exactly these, in this order; the empty one keeps the tool without tools.
  spec.arguments = {QStringLiteral("-p"), prompt, QStringLiteral("--tools"), QString(),
                    QStringLiteral("--no-session-persistence")};
  spec.workingDirectory = files.folder;
  spec.inputFile = files.in;
  spec.outputCap = limits.maxOutput;
  // Standard error only feeds the failure text: its first part is kept, the
  // rest read and dropped. A tool that floods it past the cap is stopped: it
  // is not answering, and draining it costs the program's time.
  spec.errorKept = 64 << 10;
  spec.errorCap = 16 << 20;
  spec.timeout = limits.timeout;
  spec.grace = limits.grace;
  return spec;
}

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

void removeAiWorkFolder() {
  workFolder().remove();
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

namespace {
int asksRunning = 0;
}  // namespace

int aiAsksRunning() {
  return asksRunning;
}

QCoro::Task<Result<QString>> askClaude(QString prompt, QByteArray input) {
  ++asksRunning;
  const auto counted = qScopeGuard([] { --asksRunning; });
  const AiToolLimits limits = aiToolLimits();
  QFuture<RunFiles> preparing = QtConcurrent::run(aiPool(), [input] { return prepare(input); });
  const RunFiles files = co_await preparing;

  if (!files.input) {
    // Without its material the tool would answer about nothing.
    QFuture<void> removing = QtConcurrent::run(aiPool(), [files] { cleanUp(files); });
    co_await removing;
    co_return Failure{kNoInput};
  }

  // Started in its own process group, stopped with SIGTERM at the limit and
  // with SIGKILL after the grace; ended with the program when it quits.
  auto run = std::make_unique<ProgramRun>(toolSpec(files, prompt, limits));
  QPromise<void> ended;
  QFuture<void> ending = ended.future();
  ended.start();
  run->start([&ended](const Result<ProgramOutput>&) { ended.finish(); });
  co_await ending;
  const ProgramOutput& output = run->output();
  const QString out = QString::fromUtf8(output.out);
  const QString err = QString::fromUtf8(output.err);
  const bool started = run->started();
  const bool tooLong = run->halted() == ProgramRun::Halt::tooMuchOutput;
  const bool answered =
      run->halted() == ProgramRun::Halt::none && output.exitedZero() && !out.trimmed().isEmpty();
  run.reset();

  QFuture<void> finishing = QtConcurrent::run(aiPool(), [files] { cleanUp(files); });
  co_await finishing;

  if (!started) co_return Failure{noStartText(globals().claude)};
  if (tooLong) co_return Failure{kTooLong};
  if (answered) co_return out;
  co_return Failure{aiFailureText(out, err)};
}

}  // namespace nork
