#include "app/single_instance.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <utility>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/globals.h"
#include "core/log.h"
#include "recorder/instance_lock.h"

namespace nork {

namespace {

const QString kInterface = QStringLiteral("org.freedesktop.Application");
const QByteArray kActivate = "activate\n";
const QByteArray kDone = "ok\n";
const QByteArray kOpen = "open ";
// A line of files handed over; a longer one is not read.
constexpr qint64 kLineMax = 1 << 20;
// A quitting copy closes its chunk and its stores and goes; this is far beyond that.
constexpr int kQuitWaitMs = 20000;
// Two starts at once: the loser gives the winner this long to open its doors.
constexpr int kReachWaitMs = 3000;
// A running copy busy with something long (joining a recording on its way out).
constexpr int kAnswerWaitMs = 10000;

// A key per data root, so that copies on other data roots never meet.
QString dataRootKey() {
  const QFileInfo root(globals().dataRoot);
  const QString path = root.exists() ? root.canonicalFilePath() : root.absoluteFilePath();
  return QString::fromLatin1(
      QCryptographicHash::hash(QFile::encodeName(path), QCryptographicHash::Sha256).toHex().left(16));
}

// Never start a bus of our own: a bus nobody else uses has no copy on it.
bool hasSessionBus() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") ||
         (!runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus")));
}

QDBusConnection sessionBus() {
  if (!hasSessionBus()) return QDBusConnection(QStringLiteral("nork-no-session-bus"));
  return QDBusConnection::sessionBus();
}

QStringList fileUris(const QStringList& paths) {
  QStringList uris;
  for (const QString& path : paths) uris << QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded());
  return uris;
}

// Activate, or Open with the files when there are any.
bool reachOverBus(QDBusConnection& bus, const QStringList& files) {
  if (!bus.isConnected()) return false;
  QDBusMessage call =
      QDBusMessage::createMethodCall(instanceBusName(), instanceObjectPath(), kInterface,
                                     files.isEmpty() ? QStringLiteral("Activate") : QStringLiteral("Open"));
  call.setAutoStartService(false);
  if (!files.isEmpty()) call << fileUris(files);
  call << QVariantMap();
  const QDBusMessage reply = bus.call(call, QDBus::Block, kAnswerWaitMs);
  return reply.type() == QDBusMessage::ReplyMessage;
}

bool reachOverSocket(const QStringList& files) {
  const QString path = instanceSocketPath();
  if (path.isEmpty() || !QFileInfo::exists(path)) return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(2000)) return false;
  // Encoded file URLs hold no blank, so one blank parts them.
  socket.write(files.isEmpty() ? kActivate : kOpen + fileUris(files).join(' ').toLatin1() + '\n');
  if (!socket.waitForBytesWritten(2000)) return false;
  QByteArray answer;
  const QDeadlineTimer deadline(kAnswerWaitMs);
  // A line of a few bytes is the whole answer; more is not the running copy.
  while (!answer.contains('\n') && answer.size() <= kDone.size() && !deadline.hasExpired() &&
         socket.waitForReadyRead(int(std::max<qint64>(1, deadline.remainingTime()))))
    answer += socket.read(64);
  return answer == kDone;
}

bool sameUser(const QLocalSocket* socket) {
  struct ucred peer {};
  socklen_t size = sizeof peer;
  return ::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
         peer.uid == ::getuid();
}

void say(const QString& line) {
  const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
  std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
  std::fflush(stderr);
}

// Said on standard error and in a window: the program ends without one of its own.
void refuse(const QString& text) {
  say(text);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Nork"), text, QMessageBox::Ok);
  box.button(QMessageBox::Ok)->setText(QStringLiteral("Закрити"));
  box.exec();
}

}  // namespace

QString instanceBusName() {
  return QStringLiteral("ua.nork.Nork.d") + dataRootKey();
}

QString instanceObjectPath() {
  return QStringLiteral("/ua/nork/Nork/d") + dataRootKey();
}

QString instanceSocketPath() {
  const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) return {};
  const QString path = runtime + QStringLiteral("/nork-") + dataRootKey();
  // Longer than a socket address holds: no socket.
  if (QFile::encodeName(path).size() >= qsizetype(sizeof(sockaddr_un::sun_path))) return {};
  return path;
}

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() {
  if (exported_) sessionBus().unregisterObject(instanceObjectPath());
}

std::optional<int> SingleInstance::claim() {
  // A workspace switch started this process while the copy before it quits:
  // that one is never asked to show itself, it is waited for.
  const QByteArray quitting = qgetenv(quittingLockVariable);
  const bool relaunched = !quitting.isEmpty();
  qunsetenv(quittingLockVariable);
  if (relaunched) waitForLockRelease(QFile::decodeName(quitting), kQuitWaitMs);

  QDBusConnection bus = sessionBus();
  const QDeadlineTimer reachable(kReachWaitMs);
  for (;;) {
    Done lock = holdInstanceLock();
    // Nobody holds the lock, yet it cannot be taken (a read-only data folder,
    // a lock file that is not a file): no copy runs to be shown.
    if (!lock && !lockHeldAt(instanceLockPath())) lock = holdInstanceLock();
    if (lock) {
      becomeRunningCopy();
      return std::nullopt;
    }
    if (!lockHeldAt(instanceLockPath())) {
      refuse(lock.error());
      return 1;
    }
    if (!relaunched && (reachOverBus(bus, handOver_) || reachOverSocket(handOver_))) return 0;
    if (reachable.hasExpired()) {
      say(lock.error() +
          QStringLiteral(", але достукатися до нього не вдалося. Цей запуск нічого не змінив."));
      return 1;
    }
    QThread::msleep(50);
  }
}

void SingleInstance::becomeRunningCopy() {
  QDBusConnection bus = sessionBus();
  if (bus.isConnected()) {
    exported_ = bus.registerObject(instanceObjectPath(), this, QDBusConnection::ExportScriptableSlots);
    // Queued, not refused: a copy that just quit may still hold the name for a moment.
    const auto reply =
        bus.interface()->registerService(instanceBusName(), QDBusConnectionInterface::QueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) qCDebug(lcApp) << "bus name:" << reply.error().message();
  }
  listen();
}

void SingleInstance::listen() {
  const QString path = instanceSocketPath();
  if (path.isEmpty()) return;
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  // The lock is ours, so a socket left there belongs to a copy that has ended.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) {
    qCDebug(lcApp) << "socket:" << server_->errorString();
    return;
  }
  connect(server_, &QLocalServer::newConnection, this, [this] {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
      connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      if (!sameUser(socket)) {
        socket->abort();
        continue;
      }
      connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        if (!socket->canReadLine()) {
          if (socket->bytesAvailable() > kLineMax) socket->abort();
          return;
        }
        const QByteArray line = socket->readLine(kLineMax + 1);
        if (line == kActivate) {
          activate();
          socket->write(kDone);
        } else if (line.startsWith(kOpen) && line.endsWith('\n')) {
          Open(QString::fromLatin1(line.mid(kOpen.size()).trimmed()).split(' ', Qt::SkipEmptyParts), {});
          socket->write(kDone);
        }
        socket->disconnectFromServer();
      });
    }
  });
}

void SingleInstance::setActivate(std::function<void()> activate) {
  activate_ = std::move(activate);
  if (std::exchange(pending_, false)) this->activate();
}

void SingleInstance::setOpen(std::function<void(const QStringList&)> open) {
  open_ = std::move(open);
}

void SingleInstance::activate() {
  if (activate_)
    activate_();
  else
    pending_ = true;
}

void SingleInstance::Activate(const QVariantMap&) {
  activate();
}

void SingleInstance::Open(const QStringList& uris, const QVariantMap&) {
  QStringList paths;
  for (const QString& uri : uris) {
    const QUrl url = QUrl::fromEncoded(uri.toUtf8());
    if (url.isLocalFile()) paths << url.toLocalFile();
  }
  if (paths.isEmpty() || !open_)
    activate();
  else
    open_(paths);
}

}  // namespace nork
