// Stands in for an outside program (AI tool, whisper). Installed as a copy at the
// program's path, it records each call to <own path>.calls.jsonl and answers from
// <own path>.script.json: {"calls": [step, ...]}; call n uses step n, the last
// step repeats. A step: {"stdout", "stderr", "exit", "sleepMs", "readStdin",
// "writeFiles": [{"path", "content"}], "crash", "ignoreTerm", "child",
// "childIgnoresTerm", "stdoutBefore", "gate"}. In writeFiles, "{argN}" is the N-th argument and
// "{after:OPT}" the argument following OPT. "ignoreTerm" ignores SIGTERM;
// "gate" holds the answer (after "stdoutBefore" and the sleep) until the file
// <own path>.gate-<name> exists; "child" leaves a child sleeping in the
// background with the same outputs,
// which "childIgnoresTerm" makes ignore SIGTERM on its own; "stdoutBefore" is
// printed before the sleep.

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>
#include <csignal>
#include <cstdlib>

namespace {

bool writeAll(int fd, const QByteArray& data) {
  qsizetype done = 0;
  while (done < data.size()) {
    const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += n;
  }
  return true;
}

QByteArray readAllFd(int fd) {
  QByteArray data;
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    data.append(buffer, n);
  }
  return data;
}

// Holds an exclusive lock on a file so concurrent calls agree on their numbers.
class FileLock {
 public:
  explicit FileLock(const QString& path)
      : fd_(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644)) {
    if (fd_ >= 0) ::flock(fd_, LOCK_EX);
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Takes the next call number from the counter file.
int claimCallNumber(const QString& counterPath) {
  FileLock lock(counterPath);
  if (lock.fd() < 0) return 0;
  const int number = readAllFd(lock.fd()).trimmed().toInt();
  const QByteArray next = QByteArray::number(number + 1);
  ::lseek(lock.fd(), 0, SEEK_SET);
  if (::ftruncate(lock.fd(), 0) == 0) writeAll(lock.fd(), next);
  return number;
}

void appendRecord(const QString& callsPath, const QJsonObject& record) {
  const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
  FileLock lock(callsPath);
  if (lock.fd() < 0) return;
  ::lseek(lock.fd(), 0, SEEK_END);
  writeAll(lock.fd(), line);
}

QString expand(QString text, const QStringList& args) {
  static const QRegularExpression placeholder(QStringLiteral(R"(\{(arg(\d+)|after:([^}]+))\})"));
  QString out;
  qsizetype last = 0;
  auto it = placeholder.globalMatch(text);
  while (it.hasNext()) {
    const auto match = it.next();
    out += text.mid(last, match.capturedStart() - last);
    if (match.captured(2).isEmpty()) {
      const qsizetype at = args.indexOf(match.captured(3));
      out += (at >= 0 && at + 1 < args.size()) ? args.at(at + 1) : QString();
    } else {
      out += args.value(match.captured(2).toInt());
    }
    last = match.capturedEnd();
  }
  out += text.mid(last);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QString self = QCoreApplication::applicationFilePath();
  QStringList args = QCoreApplication::arguments();
  args.removeFirst();

  QJsonObject step;
  int callNumber = claimCallNumber(self + QStringLiteral(".count"));
  QFile scriptFile(self + QStringLiteral(".script.json"));
  if (scriptFile.open(QIODevice::ReadOnly)) {
    const QJsonArray steps =
        QJsonDocument::fromJson(scriptFile.readAll()).object().value(QStringLiteral("calls")).toArray();
    if (!steps.isEmpty()) step = steps.at(qMin<qsizetype>(callNumber, steps.size() - 1)).toObject();
  }

  if (step.value(QStringLiteral("ignoreTerm")).toBool()) ::signal(SIGTERM, SIG_IGN);
  pid_t child = 0;
  if (step.value(QStringLiteral("child")).toBool()) {
    child = ::fork();
    if (child == 0) {
      if (step.value(QStringLiteral("childIgnoresTerm")).toBool()) ::signal(SIGTERM, SIG_IGN);
      ::sleep(600);
      ::_exit(0);
    }
  }

  QByteArray input;
  if (step.value(QStringLiteral("readStdin")).toBool(true)) input = readAllFd(STDIN_FILENO);

  QJsonObject env;
  const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
  for (const QString& key : system.keys()) env.insert(key, system.value(key));

  appendRecord(self + QStringLiteral(".calls.jsonl"),
               QJsonObject{
                   {QStringLiteral("call"), callNumber},
                   {QStringLiteral("argv0"), QFile::decodeName(argv[0])},
                   {QStringLiteral("argv"), QJsonArray::fromStringList(args)},
                   {QStringLiteral("stdin"), QString::fromUtf8(input)},
                   {QStringLiteral("stdinBase64"), QString::fromLatin1(input.toBase64())},
                   {QStringLiteral("cwd"), QDir::currentPath()},
                   {QStringLiteral("env"), env},
                   {QStringLiteral("pid"), qint64(::getpid())},
                   {QStringLiteral("pgid"), qint64(::getpgrp())},
                   {QStringLiteral("childPid"), qint64(child)},
               });

  writeAll(STDOUT_FILENO, step.value(QStringLiteral("stdoutBefore")).toString().toUtf8());

  if (const int sleepMs = step.value(QStringLiteral("sleepMs")).toInt(); sleepMs > 0)
    QThread::msleep(sleepMs);
  // Held until the test opens the gate, however long that takes.
  if (const QString gate = step.value(QStringLiteral("gate")).toString(); !gate.isEmpty()) {
    const QString open = self + QStringLiteral(".gate-") + gate;
    while (!QFileInfo::exists(open)) QThread::msleep(5);
  }

  for (const QJsonValue& entry : step.value(QStringLiteral("writeFiles")).toArray()) {
    const QJsonObject file = entry.toObject();
    const QString path = expand(file.value(QStringLiteral("path")).toString(), args);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
      out.write(expand(file.value(QStringLiteral("content")).toString(), args).toUtf8());
  }

  writeAll(STDERR_FILENO, step.value(QStringLiteral("stderr")).toString().toUtf8());
  writeAll(STDOUT_FILENO, step.value(QStringLiteral("stdout")).toString().toUtf8());

  if (step.value(QStringLiteral("crash")).toBool()) {
    // No core files left behind in the test's folders.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    std::abort();
  }
  return step.value(QStringLiteral("exit")).toInt();
}
