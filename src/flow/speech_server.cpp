/*
 * Turns recorded speech into text through a whisper server process on the loopback address.
 * ensure() gets a server ready: it keeps the one started earlier, accepts one already answering on
 * the port if it belongs to the same user, or else starts one detached and polls until it answers.
 * transcribe() then posts the WAV and reads the text from the JSON reply; it starts nothing
 * itself, so ensure() has to succeed first. lock_ guards the process number and the readiness
 * settings, while cancelled_ is polled in short slices so that blocking waits end soon.
 */
#include "flow/speech_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <memory>

#include <signal.h>
#include <unistd.h>

#include "core/globals.h"
#include "net/thread_network.h"
#include "platform/program_run.h"

namespace nork {

namespace {

constexpr int aliveWaitMs = 1500;
// How soon a blocking call notices a cancel.
constexpr int cancelSliceMs = 50;
constexpr int transcribeTimeoutMs = 120'000;
// Longer than the request's own timeout, so a stalled transfer normally ends as a finished reply
// with an error, and this wait is the backstop.
constexpr int transcribeWaitMs = 125'000;

QString firstWhere(const QStringList& candidates, bool (*accepted)(const QFileInfo&)) {
  for (const QString& path : candidates)
    if (accepted(QFileInfo(path))) return path;
  return {};
}

QNetworkRequest request(quint16 port, const QString& path, int timeoutMs) {
  QNetworkRequest req(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
  req.setTransferTimeout(timeoutMs);
  return req;
}

// Runs one exchange on the calling thread's own loop, waiting at most
// `waitMs` or until `cancelled`; the reply is finished when it came in time.
std::unique_ptr<QNetworkReply> exchange(QNetworkReply* sent, int waitMs, const std::atomic<bool>& cancelled) {
  std::unique_ptr<QNetworkReply> reply(sent);
  // A reply that finished before the connection below would not signal again, and the loop would
  // sit out the whole wait.
  if (!reply->isFinished() && !cancelled) {
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(waitMs, &loop, &QEventLoop::quit);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
      if (cancelled) loop.quit();
    });
    watch.start(cancelSliceMs);
    loop.exec();
  }
  return reply;
}

QByteArray multipartBody(const QByteArray& boundary, const QByteArray& wav, const QString& lang,
                         const QString& prompt) {
  QList<QPair<QByteArray, QString>> fields{{"response_format", QStringLiteral("json")},
                                           {"temperature", QStringLiteral("0.0")},
                                           {"language", lang}};
  if (!prompt.isEmpty()) fields.append({"prompt", prompt});
  QByteArray body;
  for (const auto& [name, value] : fields) {
    body += "--" + boundary + "\r\n";
    body += "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n";
    body += value.toUtf8() + "\r\n";
  }
  body += "--" + boundary + "\r\n";
  body += "Content-Disposition: form-data; name=\"file\"; filename=\"d.wav\"\r\n";
  body += "Content-Type: audio/wav\r\n\r\n";
  // The line break belongs to the delimiter that follows, so it adds nothing to the audio. The
  // last delimiter is marked by two extra dashes at its end.
  body += wav + "\r\n";
  body += "--" + boundary + "--\r\n";
  return body;
}

}  // namespace

QString whisperServerPath() {
  return firstWhere(
      {QCoreApplication::applicationDirPath() + QStringLiteral("/../share/nork/whisper/whisper-server"),
       globals().home + QStringLiteral("/whisper/src/build/bin/whisper-server")},
      [](const QFileInfo& f) { return f.isFile() && f.isExecutable(); });
}

QString whisperModelPath() {
  return firstWhere({globals().home + QStringLiteral("/whisper/models/ggml-large-v3-turbo.bin"),
                     globals().home + QStringLiteral("/.local/share/Nork/models/ggml-large-v3-turbo.bin")},
                    [](const QFileInfo& f) { return f.exists(); });
}

quint16 speechPort() {
  bool ok = false;
  // A negative value wraps when stored unsigned, -1 becoming 4294967295, and the upper bound then
  // refuses it. An unset or non-numeric variable leaves ok false; both cases fall back to
  // flowPort.
  const uint port = qEnvironmentVariableIntValue("NORK_TEST_SPEECH_PORT", &ok);
  return ok && port > 0 && port <= 0xFFFF ? quint16(port) : flowPort;
}

std::optional<uint> tcpListenerUid(const QByteArray& table, quint16 port) {
  // The table writes ports as four upper-case hex digits: 8080 becomes "1F90" and 80 becomes
  // "0050".
  const QByteArray portHex = QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
  const QList<QByteArray> lines = table.split('\n');
  // Row 0 holds the column headings. State 0A is a listening socket, and the size check covers
  // f[7], read below.
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> f = lines[i].simplified().split(' ');
    // sl local rem st queues timer retransmits uid ...
    if (f.size() < 8 || f[3] != "0A") continue;
    const QList<QByteArray> local = f[1].split(':');
    if (local.size() != 2 || local[1].toUpper() != portHex) continue;
    if (local[0] != "0100007F" && local[0] != "00000000") continue;
    bool ok = false;
    const uint uid = f[7].toUInt(&ok);
    if (ok) return uid;
  }
  return std::nullopt;
}

bool WhisperSrv::alive() const {
  // A plain socket with a deadline, read in slices: nothing here waits on an
  // event loop, and a cancel is seen within a slice.
  const QDeadlineTimer deadline(aliveWaitMs);
  const auto left = [&] { return int(qMax<qint64>(deadline.remainingTime(), 0)); };
  QTcpSocket socket;
  socket.setProxy(QNetworkProxy::NoProxy);
  socket.connectToHost(QHostAddress::LocalHost, port_);
  if (cancelled_ || !socket.waitForConnected(left())) return false;
  socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port_) +
               "\r\nConnection: close\r\n\r\n");
  QByteArray head;
  while (!head.contains('\n') && head.size() < 256) {
    if (cancelled_ || deadline.hasExpired()) return false;
    // A slice without data is no failure while the connection holds, and bytes left by a peer that
    // has closed are still read.
    if (!socket.waitForReadyRead(qMin(left(), cancelSliceMs)) && socket.bytesAvailable() == 0 &&
        socket.state() != QAbstractSocket::ConnectedState)
      return false;
    head += socket.read(256 - head.size());
  }
  // Any HTTP status counts; a closed line or anything else does not.
  static const QRegularExpression status(QStringLiteral("^HTTP/1\\.[01] [1-5][0-9][0-9][ \\r\\n]"));
  return status.match(QString::fromLatin1(head)).hasMatch();
}

bool WhisperSrv::pause(int ms) const {
  const QDeadlineTimer deadline(ms);
  while (!cancelled_ && !deadline.hasExpired())
    QThread::msleep(qMin<qint64>(qMax<qint64>(deadline.remainingTime(), 0), cancelSliceMs));
  return !cancelled_;
}

// The kernel's socket table gives the listener's user. An unreadable table or no matching row
// counts as not ours, so callers refuse the port.
bool WhisperSrv::ownPeer() const {
  QFile table(QStringLiteral("/proc/net/tcp"));
  if (!table.open(QIODevice::ReadOnly)) return false;
  const auto uid = tcpListenerUid(table.readAll(), port_);
  return uid && *uid == ::getuid();
}

bool WhisperSrv::running() const {
  // Signal 0 only tests that the process exists. The guard on pid_ matters because kill() takes 0
  // and negative numbers to mean groups of processes.
  if (pid_ <= 0 || ::kill(pid_t(pid_), 0) != 0) return false;
  // A reused process number is not our server.
  return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid_)).symLinkTarget() ==
         QFileInfo(program_).canonicalFilePath();
}

namespace {

const Failure kCancelled{QStringLiteral("розпізнавання мовлення зупинено: програма завершується")};
const Failure kForeign{QStringLiteral("порт розпізнавання мовлення слухає програма іншого користувача")};

}  // namespace

Done WhisperSrv::ensure(const QString& lang) {
  // Held throughout, so a warm-up and an early dictation never both start one.
  QMutexLocker locker(&lock_);
  if (cancelled_) return kCancelled;
  if (running()) return {};
  if (alive()) return ownPeer() ? Done() : Done(kForeign);
  // alive() also returns false on a cancel, so the flag is read again before a process is started.
  if (cancelled_) return kCancelled;
  const QString program = whisperServerPath();
  const QString model = whisperModelPath();
  if (program.isEmpty()) return Failure{QStringLiteral("немає програми розпізнавання мовлення")};
  if (model.isEmpty()) return Failure{QStringLiteral("немає моделі розпізнавання мовлення")};

  DetachedRunSpec server;
  server.program = program;
  server.arguments = {QStringLiteral("-m"),     model,
                      QStringLiteral("-l"),     lang,
                      QStringLiteral("-t"),     QStringLiteral("8"),
                      QStringLiteral("--host"), QStringLiteral("127.0.0.1"),
                      QStringLiteral("--port"), QString::number(port_),
                      QStringLiteral("-nt")};
  // Detached: the server outlives the program and is reused by its next launch.
  const Result<qint64> started = startDetached(server);
  if (!started)
    return Failure{QStringLiteral("програма розпізнавання мовлення не запустилася: ") + started.error()};
  // Stored before the wait, so a later call can find this process through running() even when the
  // loop below ends without an answer.
  pid_ = *started;
  program_ = program;

  // A round is a probe of up to 1500 ms and then the pause: 10 checks with pauses of 200 ms wait
  // at least 2 seconds when nothing answers.
  for (int i = 0; i < checks_; ++i) {
    if (alive()) return ownPeer() ? Done() : Done(kForeign);
    if (!pause(pauseMs_)) return kCancelled;
  }
  return Failure{QStringLiteral("програма розпізнавання мовлення запустилася, але не відповідає")};
}

Result<QString> WhisperSrv::transcribe(const QByteArray& wav, const QString& lang,
                                       const QString& prompt) const {
  if (cancelled_) return kCancelled;
  // Checked on each call, since the port may have changed hands after ensure(); the recording is
  // posted only when the listener found belongs to the same user.
  if (!ownPeer()) return kForeign;
  const QByteArray boundary = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
  // The server is on this machine: never through a proxy. This runs on a
  // worker thread, whose manager nothing else uses.
  QNetworkAccessManager& nam = threadNetwork();
  nam.setProxy(QNetworkProxy::NoProxy);
  QNetworkRequest req = request(port_, QStringLiteral("/inference"), transcribeTimeoutMs);
  req.setHeader(QNetworkRequest::ContentTypeHeader, "multipart/form-data; boundary=" + boundary);
  const QByteArray body = multipartBody(boundary, wav, lang, prompt);
  const auto reply = exchange(nam.post(req, body), transcribeWaitMs, cancelled_);
  // Still unfinished means that the wait ran out or a cancel came; the flag tells which message to
  // give.
  if (!reply->isFinished()) {
    reply->abort();
    return cancelled_ ? kCancelled : Failure{QStringLiteral("розпізнавання мовлення не відповіло вчасно")};
  }
  // Only the body counts: an error status with a text is still a text.
  const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
  const QJsonValue text = doc.object().value(QStringLiteral("text"));
  // A body that is not a JSON object has no text either, so both cases end here; a network error
  // is reported ahead of a missing text.
  if (!doc.isObject() || !text.isString()) {
    if (reply->error() != QNetworkReply::NoError)
      return Failure{QStringLiteral("розпізнавання мовлення не відповіло: ") + reply->errorString()};
    return Failure{QStringLiteral("розпізнавання мовлення відповіло без тексту")};
  }
  // Blank text becomes an empty string and still counts as success.
  return text.toString().trimmed();
}

// ensure() holds lock_ while it waits for the server, so this call can block for as long.
qint64 WhisperSrv::pid() const {
  QMutexLocker locker(&lock_);
  return pid_;
}

void WhisperSrv::setReadiness(int checks, int pauseMs) {
  QMutexLocker locker(&lock_);
  checks_ = checks;
  pauseMs_ = pauseMs;
}

}  // namespace nork
