/*
 * Serves scripted HTTP answers on a loopback port from a thread of its own. A request is recorded
 * and matched to a reply in dispatch(), then the reply is held at a gate or sent from a timer on
 * its socket; large and endless bodies are pumped out in pieces. Scripts, recorded requests and
 * gate counts are shared with the test thread under the stub's mutex, while sockets are touched on
 * the server thread only. Calls that need that thread block until it has run them, so they must
 * not be made from it, a handler given to onAny included.
 */
#include "hub_stub.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonDocument>
#include <QtCore/QMetaEnum>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtHttpServer/QAbstractHttpServer>
#include <QtHttpServer/QHttpServerRequest>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtTest/QTest>

#include <memory>

#include <sys/socket.h>

namespace nork::test {

// Header names match in any case and the first match wins. An absent header and an empty one look
// alike here; hasHeader tells them apart.
QString HubRequest::header(const QString& name) const {
  for (const auto& [key, value] : headers) {
    if (QString::fromLatin1(key).compare(name, Qt::CaseInsensitive) == 0) return QString::fromUtf8(value);
  }
  return {};
}

bool HubRequest::hasHeader(const QString& name) const {
  for (const auto& entry : headers) {
    if (QString::fromLatin1(entry.first).compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

QJsonObject HubRequest::json() const {
  // A body that is not JSON, or whose top level is an array, gives an empty object.
  return QJsonDocument::fromJson(body).object();
}

HubReply HubReply::json(const QJsonObject& object, int status) {
  HubReply reply;
  reply.status = status;
  reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
  return reply;
}

HubReply HubReply::json(const QJsonArray& array, int status) {
  HubReply reply;
  reply.status = status;
  reply.body = QJsonDocument(array).toJson(QJsonDocument::Compact);
  return reply;
}

HubReply HubReply::error(const QString& text, int status) {
  return json(QJsonObject{{QStringLiteral("error"), text}}, status);
}

HubReply HubReply::drop() {
  HubReply reply;
  reply.dropConnection = true;
  return reply;
}

HubReply HubReply::endlessBody() {
  HubReply reply;
  reply.endless = true;
  return reply;
}

HubReply HubReply::hugeBody(qint64 bytes) {
  HubReply reply;
  reply.fillBytes = bytes;
  return reply;
}

HubReply HubReply::drip(int ms) {
  HubReply reply;
  // Opens a JSON string that is never closed, so the client never holds a whole document. The
  // filler then follows one byte per tick, for which ms must be above 0; otherwise full pieces are
  // sent.
  reply.body = "{\"a\":\"";
  reply.endless = true;
  reply.dripMs = ms;
  return reply;
}

HubReply HubReply::gated(const QString& gate, HubReply reply) {
  reply.gate = gate;
  return reply;
}

HubReply HubReply::hugeError(qint64 chars, int status) {
  HubReply reply;
  reply.status = status;
  // Head, filler and tail together form valid JSON. With chars = 5 the declared length is 10 + 5 +
  // 2 = 17.
  reply.body = "{\"error\":\"";
  reply.fillBytes = chars;
  reply.tail = "\"}";
  return reply;
}

namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 201:
      return "Created";
    case 202:
      return "Accepted";
    case 204:
      return "No Content";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 409:
      return "Conflict";
    case 413:
      return "Payload Too Large";
    case 429:
      return "Too Many Requests";
    case 500:
      return "Internal Server Error";
    case 502:
      return "Bad Gateway";
    case 503:
      return "Service Unavailable";
    case 504:
      return "Gateway Timeout";
    default:
      return "Status";
  }
}

// Written by hand rather than through QHttpServerResponder: any status code is
// allowed, and a delayed answer can check that its socket still exists.
bool streams(const HubReply& reply) {
  return reply.fillBytes > 0 || reply.endless;
}

// A piece of the body as it goes on the wire: in a chunk of its own when the
// body is chunked (an empty chunk would end it).
QByteArray framed(const HubReply& reply, const QByteArray& piece) {
  if (!reply.chunked || piece.isEmpty()) return piece;
  // The size is in hexadecimal, as chunked coding demands: a piece of 26 bytes is preceded by
  // "1a".
  return QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
}

QByteArray lastChunk(const HubReply& reply) {
  return reply.chunked ? QByteArray("0\r\n\r\n") : QByteArray();
}

QByteArray serialize(const HubReply& reply) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
  bool hasType = false;
  for (const auto& [key, value] : reply.headers) {
    if (key.compare("Content-Type", Qt::CaseInsensitive) == 0) hasType = true;
    // A scripted length is skipped, since the one worked out below must agree with the bytes sent.
    // A scripted Content-Type, in contrast, wins over contentType.
    if (key.compare("Content-Length", Qt::CaseInsensitive) == 0) continue;
    out += key + ": " + value + "\r\n";
  }
  if (!hasType && !reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
  if (reply.chunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
  } else if (reply.endless) {
    // With neither a length nor chunks, only the end of the connection can end this body.
    out += "Connection: close\r\n\r\n";
  } else {
    // Counts the filler and tail too, although stream() sends them after this head.
    const qint64 length = reply.body.size() + reply.fillBytes + reply.tail.size();
    out += "Content-Length: " + QByteArray::number(length) + "\r\n\r\n";
  }
  out += framed(reply, reply.body);
  // For a streamed reply the tail and the last chunk must wait until the filler is out; stream()
  // writes them.
  if (!streams(reply)) out += framed(reply, reply.tail) + lastChunk(reply);
  return out;
}

// Sends the filler in pieces while the client reads; the timer is a child of
// the socket, so the stream ends with the connection.
void stream(QTcpSocket* socket, const HubReply& reply) {
  constexpr qint64 kPiece = 256 * 1024;
  constexpr qint64 kQueued = 2 * kPiece;
  auto* pump = new QTimer(socket);
  // Shared pointers, because the counter and clock must outlive this function and change inside a
  // lambda that holds copies.
  auto sent = std::make_shared<qint64>(0);
  auto clock = std::make_shared<QElapsedTimer>();
  clock->start();
  const QByteArray filler(kPiece, 'x');
  QObject::connect(pump, &QTimer::timeout, socket, [=] {
    // The time limit cuts off an unfinished stream as well, so an endless body does not run on for
    // a client that keeps reading.
    if (socket->state() != QAbstractSocket::ConnectedState || clock->elapsed() > reply.streamForMs) {
      pump->stop();
      socket->abort();
      return;
    }
    // Skips the tick while over 512 KiB wait unsent; otherwise a client that reads slowly would
    // make the socket's buffer grow without bound.
    if (socket->bytesToWrite() > kQueued) return;
    qint64 n = reply.dripMs > 0 ? 1 : kPiece;
    // Cuts the last piece to what was declared: 600 KiB go out as 256, 256 and 88.
    if (!reply.endless) n = qMin(n, reply.fillBytes - *sent);
    socket->write(framed(reply, filler.left(n)));
    *sent += n;
    if (!reply.endless && *sent >= reply.fillBytes) {
      pump->stop();
      socket->write(framed(reply, reply.tail) + lastChunk(reply));
      socket->flush();
    }
  });
  pump->start(reply.dripMs > 0 ? reply.dripMs : 1);
}

// As a real server does, a client that asked to close the connection gets
// the answer and then the close.
void answer(QTcpSocket* socket, const HubReply& reply, bool close) {
  if (reply.dropConnection) {
    socket->abort();
    return;
  }
  // The client may have left while the delay ran.
  if (socket->state() != QAbstractSocket::ConnectedState) return;
  if (streams(reply)) {
    socket->write(serialize(reply));
    socket->flush();
    stream(socket, reply);
    return;
  }
  HubReply closing = reply;
  if (close) closing.headers.append(qMakePair(QByteArray("Connection"), QByteArray("close")));
  socket->write(serialize(closing));
  socket->flush();
  // Bytes still queued are written before the socket closes, where abort() would discard them.
  if (close) socket->disconnectFromHost();
}

}  // namespace

class HubServer final : public QAbstractHttpServer {
 public:
  explicit HubServer(HubStub* stub) : stub_(stub) {}

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
    HubRequest recorded;
    // valueToKey gives null for a method without a key of its own, hence the fallback name below.
    const char* method = QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()));
    recorded.method = QString::fromLatin1(method ? method : "UNKNOWN").toUpper();
    recorded.path = request.url().path();
    recorded.query = request.query();
    // Kept with its escapes, so a handler can still tell "+" from "%2B".
    recorded.rawQuery = request.url().query(QUrl::FullyEncoded);
    recorded.headers = request.headers();
    recorded.body = request.body();
    recorded.peerPort = socket->peerPort();

    const HubReply reply = stub_->dispatch(recorded);
    const bool close =
        recorded.header(QStringLiteral("Connection")).compare("close", Qt::CaseInsensitive) == 0;
    // passes() counts the reply as held before it is stored here. A gate opened in between loses
    // nothing: release() is queued to this same thread and runs only after this handler has
    // returned.
    if (!reply.gate.isEmpty() && !stub_->passes(reply.gate)) {
      // Answered when the gate opens; forgotten with a connection the client closed.
      held_[reply.gate].append({QPointer<QTcpSocket>(socket), {reply, close}});
      return true;
    }

    // Never act on the socket inside the library's read handler; the timer
    // is a child of the socket, so it dies with a connection the client closed.
    auto* timer = new QTimer(socket);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, socket, [timer, socket, reply, close] {
      timer->deleteLater();
      answer(socket, reply, close);
    });
    timer->start(qMax(0, reply.delayMs));
    return true;
  }

  // Left empty because handleRequest returns true on both its paths, held replies included.
  void missingHandler(const QHttpServerRequest&, QTcpSocket*) override {}

 public:
  // On the server thread.
  void release(const QString& gate) {
    // take() empties the gate's list, so a held reply is sent once. Its delay starts now, not when
    // the request came.
    for (const auto& [socket, held] : held_.take(gate)) {
      if (!socket) continue;
      QTimer::singleShot(qMax(0, held.first.delayMs), socket.data(), [socket = socket.data(), reply = held] {
        answer(socket, reply.first, reply.second);
      });
    }
  }

 private:
  HubStub* stub_;
  // Answers held at each gate, with whether the client asked to close.
  QHash<QString, QList<QPair<QPointer<QTcpSocket>, QPair<HubReply, bool>>>> held_;
};

namespace {

// Carries the client's bytes to the server at a fixed rate and the server's
// back as they come. Small socket buffers make the client feel the rate.
class SlowLine final : public QTcpServer {
 public:
  SlowLine(quint16 upstream, qint64 bytesPerSecond, QObject* parent)
      : QTcpServer(parent), upstream_(upstream), rate_(bytesPerSecond) {}

  bool open() {
    if (!listen(QHostAddress::LocalHost, 0)) return false;
    // Taken over by every accepted socket, and its window is set from it.
    const int size = kBuffer;
    ::setsockopt(int(socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    return true;
  }

 protected:
  void incomingConnection(qintptr handle) override {
    auto* client = new QTcpSocket(this);
    if (!client->setSocketDescriptor(handle)) {
      delete client;
      return;
    }
    // Once 32 KiB lie unread, Qt stops reading from the kernel; the receive window then fills and
    // the client's own writes stall.
    client->setReadBufferSize(kBuffer);
    // A child of the client socket, so both ends and the pump below go together.
    auto* server = new QTcpSocket(client);
    server->connectToHost(QHostAddress::LocalHost, upstream_);
    QObject::connect(server, &QTcpSocket::readyRead, client,
                     [client, server] { client->write(server->readAll()); });
    QObject::connect(server, &QTcpSocket::disconnected, client, [client] { client->disconnectFromHost(); });
    QObject::connect(client, &QTcpSocket::disconnected, client, [client, server] {
      server->abort();
      client->deleteLater();
    });
    auto* pump = new QTimer(client);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto allowed = std::make_shared<double>(0);
    const qint64 rate = rate_;
    // At 10240 bytes a second, a 10 ms tick adds 102.4: 102 bytes may go and 0.4 is carried over.
    // The cap is then 1024, so an idle client saves up no burst. A rate below 10 never sends, as
    // its cap stays under one byte.
    QObject::connect(pump, &QTimer::timeout, client, [=] {
      // What the rate allows since the last tick, never more than a tenth of
      // a second's worth at once.
      *allowed = qMin(*allowed + rate * clock->restart() / 1000.0, rate / 10.0);
      if (server->state() != QAbstractSocket::ConnectedState || server->bytesToWrite() > kBuffer) return;
      const qint64 n = qMin(qint64(*allowed), client->bytesAvailable());
      if (n <= 0) return;
      server->write(client->read(n));
      *allowed -= n;
    });
    pump->start(10);
  }

 private:
  static constexpr int kBuffer = 32 * 1024;
  quint16 upstream_;
  qint64 rate_;
};

}  // namespace

// Port 0 lets the system pick a free one.
HubStub::HubStub() : HubStub(quint16(0)) {}

HubStub::HubStub(quint16 wanted) {
  thread_ = new QThread;
  thread_->setObjectName(QStringLiteral("hub-stub"));
  // Made without a parent, since an object with a parent cannot be moved to another thread.
  server_ = new HubServer(this);
  server_->moveToThread(thread_);
  // Deferred deletes posted from finished() run before the thread ends.
  QObject::connect(thread_, &QThread::finished, server_, &QObject::deleteLater);
  thread_->start();

  // The blocking call below makes it sound to write this local from the server thread, and has the
  // port known when the constructor returns. It stays 0 when listening fails.
  quint16 port = 0;
  HubServer* server = server_;
  QMetaObject::invokeMethod(
      server_, [server, &port, wanted] { port = server->listen(QHostAddress::LocalHost, wanted); },
      Qt::BlockingQueuedConnection);
  port_ = port;
}

HubStub::~HubStub() {
  // The order matters: the server is deleted in its own thread as that ends, and only after wait()
  // may the thread object and the members used by dispatch() go.
  thread_->quit();
  thread_->wait();
  delete thread_;
}

QString HubStub::base() const {
  return QStringLiteral("http://127.0.0.1:%1").arg(port_);
}

QString HubStub::apiBase() const {
  return base() + QStringLiteral("/api/");
}

QString HubStub::slowApiBase(qint64 bytesPerSecond) {
  quint16 port = 0;
  HubServer* server = server_;
  const quint16 upstream = port_;
  QMetaObject::invokeMethod(
      server_,
      [server, upstream, bytesPerSecond, &port] {
        // Made on the server's thread, as its parent lives there, and kept until the stub goes.
        // Each call opens another port; requests through it are recorded like direct ones.
        auto* line = new SlowLine(upstream, bytesPerSecond, server);
        if (line->open()) port = line->serverPort();
      },
      Qt::BlockingQueuedConnection);
  return QStringLiteral("http://127.0.0.1:%1/api/").arg(port);
}

void HubStub::on(const QString& path, const HubReply& reply) {
  QMutexLocker lock(&mutex_);
  standing_.insert(path, reply);
}

void HubStub::onceOn(const QString& path, const HubReply& reply) {
  QMutexLocker lock(&mutex_);
  queued_[path].append(reply);
}

void HubStub::onAny(std::function<HubReply(const HubRequest&)> handler) {
  QMutexLocker lock(&mutex_);
  any_ = std::move(handler);
}

void HubStub::clearScript() {
  QMutexLocker lock(&mutex_);
  // Recorded requests and gates, open or held, are left as they are.
  standing_.clear();
  queued_.clear();
  any_ = nullptr;
}

QList<HubRequest> HubStub::requests() const {
  QMutexLocker lock(&mutex_);
  return requests_;
}

QList<HubRequest> HubStub::requestsTo(const QString& path) const {
  QMutexLocker lock(&mutex_);
  QList<HubRequest> matching;
  for (const auto& request : requests_) {
    if (request.path == path) matching.append(request);
  }
  return matching;
}

void HubStub::clearRequests() {
  QMutexLocker lock(&mutex_);
  requests_.clear();
}

bool HubStub::waitForRequests(int count, int timeoutMs) const {
  // Counts the requests since the last clearRequests, not since this call. The lock is taken per
  // check, so the server can record between checks, while qWaitFor keeps the test thread's events
  // running.
  auto arrived = [this, count] {
    QMutexLocker lock(&mutex_);
    return requests_.size() >= count;
  };
  return QTest::qWaitFor(arrived, timeoutMs);
}

void HubStub::openGate(const QString& gate) {
  {
    // Marked open first, so requests from now on pass, then those already held are released. The
    // lock ends before the blocking call: the server thread may need it in dispatch() to get that
    // far.
    QMutexLocker lock(&mutex_);
    openGates_.insert(gate);
    held_.remove(gate);
  }
  HubServer* server = server_;
  QMetaObject::invokeMethod(
      server_, [server, gate] { server->release(gate); }, Qt::BlockingQueuedConnection);
}

int HubStub::heldAt(const QString& gate) const {
  QMutexLocker lock(&mutex_);
  // Includes replies whose client has since closed; the count drops only when the gate opens.
  return held_.value(gate);
}

bool HubStub::passes(const QString& gate) {
  QMutexLocker lock(&mutex_);
  // Looking and counting happen under one lock, so openGate sees a reply either as passed or as
  // counted.
  if (openGates_.contains(gate)) return true;
  ++held_[gate];
  return false;
}

HubReply HubStub::dispatch(const HubRequest& request) {
  std::function<HubReply(const HubRequest&)> any;
  {
    QMutexLocker lock(&mutex_);
    // Recorded before it is answered, so waitForRequests can return while the client still waits
    // for its reply.
    requests_.append(request);
    auto queued = queued_.find(request.path);
    // Queued replies go first, then the standing one, then the handler. With an error from onceOn
    // and a success from on for one path, the first request fails and later ones succeed. A
    // used-up queue stays in the map, hence the isEmpty check.
    if (queued != queued_.end() && !queued->isEmpty()) return queued->takeFirst();
    auto standing = standing_.constFind(request.path);
    if (standing != standing_.constEnd()) return *standing;
    any = any_;
  }
  // Outside the lock, so the handler may call back into the stub.
  if (any) return any(request);
  return HubReply::error(QStringLiteral("no script for ") + request.path, 404);
}

}  // namespace nork::test
