#pragma once
// A real HTTP server on 127.0.0.1 that stands in for the hub: it records every
// request and answers from a per-test script.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QPair>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrlQuery>

#include <functional>

QT_BEGIN_NAMESPACE
class QThread;
QT_END_NAMESPACE

namespace nork::test {

struct HubRequest {
  QString method;  // upper case: "GET", "POST", ...
  QString path;    // without the query: "/api/nork_meta"
  QUrlQuery query;
  QString rawQuery;                              // as it came on the request line, still percent-encoded
  QList<QPair<QByteArray, QByteArray>> headers;  // as received, in order
  QByteArray body;
  quint16 peerPort = 0;  // the client's end of the connection it came on

  // Value of the first header with this name (case-insensitive); empty if absent.
  QString header(const QString& name) const;
  bool hasHeader(const QString& name) const;
  // The body parsed as a JSON object; empty if it is not one.
  QJsonObject json() const;
};

struct HubReply {
  int status = 200;
  QByteArray body;
  QByteArray contentType = "application/json";
  int delayMs = 0;  // answer later; other requests are served meanwhile
  QList<QPair<QByteArray, QByteArray>> headers;
  // Closes the socket without any answer. QNetworkAccessManager resends such a
  // request by itself (up to twice per connection), so its callers see an error
  // only when every attempt is dropped.
  bool dropConnection = false;
  // A hostile hub: after `body`, `fillBytes` bytes of filler are streamed (no
  // more than a few megabytes held at a time), then `tail`. `endless` streams
  // filler until the client leaves; `dripMs` sends it one byte that far apart.
  // Content-Length is declared unless the filler is endless or the body goes
  // `chunked` (as a proxy sends a body of unknown length). Every stream stops
  // by itself after `streamForMs`.
  qint64 fillBytes = 0;
  bool endless = false;
  int dripMs = 0;
  QByteArray tail;
  bool chunked = false;
  int streamForMs = 120000;
  // Held until the test opens the gate of this name (HubStub::openGate);
  // answered at once when it is already open.
  QString gate;

  static HubReply json(const QJsonObject& object, int status = 200);
  static HubReply json(const QJsonArray& array, int status = 200);
  // Body {"error": text}.
  static HubReply error(const QString& text, int status);
  static HubReply drop();
  // Status 200 with a body that never ends.
  static HubReply endlessBody();
  // Status 200 declaring and streaming `bytes` bytes.
  static HubReply hugeBody(qint64 bytes);
  // Status 200 with a JSON body that comes one byte every `ms`, for ever.
  static HubReply drip(int ms);
  // {"error": <chars x's>} with `status`, streamed.
  static HubReply hugeError(qint64 chars, int status = 500);
  // `reply` held until the gate of that name opens.
  static HubReply gated(const QString& gate, HubReply reply = HubReply::json(QJsonObject{}));
  // Any body with its own content type.
  static HubReply raw(int status, const QByteArray& body, const QByteArray& type) {
    HubReply reply;
    reply.status = status;
    reply.body = body;
    reply.contentType = type;
    return reply;
  }
};

class HubServer;

class HubStub {
 public:
  // Starts listening on a free loopback port in a thread of its own, so requests
  // are answered even while the calling thread is blocked.
  HubStub();
  // On the given loopback port: a hub that comes back where it was.
  explicit HubStub(quint16 port);
  ~HubStub();
  HubStub(const HubStub&) = delete;
  HubStub& operator=(const HubStub&) = delete;

  bool isListening() const { return port_ != 0; }
  quint16 port() const { return port_; }
  QString base() const;     // "http://127.0.0.1:<port>"
  QString apiBase() const;  // base() + "/api/"
  // The API base of another way to the same server: a line that carries what
  // the client sends at `bytesPerSecond` (a slow upload) and the answers at
  // full speed. The system's own buffers on the way hold a megabyte or so.
  QString slowApiBase(qint64 bytesPerSecond);

  // Answers every request to this exact path (no query), replacing an earlier one.
  void on(const QString& path, const HubReply& reply);
  // Queued one-shot answers for the path, used in order before the standing one.
  void onceOn(const QString& path, const HubReply& reply);
  // Fallback for paths with no script. Runs on the server thread: it must not
  // touch test objects owned by the main thread without its own locking.
  void onAny(std::function<HubReply(const HubRequest&)> handler);
  // Drops all scripted answers (recorded requests are kept).
  void clearScript();

  QList<HubRequest> requests() const;
  QList<HubRequest> requestsTo(const QString& path) const;
  void clearRequests();
  // Spins the caller's event loop until at least `count` requests have arrived.
  bool waitForRequests(int count, int timeoutMs = 30000) const;

  // Sends every answer held at the gate and lets later ones through at once.
  void openGate(const QString& gate);
  // Answers held at the gate now.
  int heldAt(const QString& gate) const;

 private:
  friend class HubServer;
  // Called on the server thread: records the request and picks its answer.
  HubReply dispatch(const HubRequest& request);
  // Called on the server thread: whether an answer at the gate goes now;
  // counts it as held when not.
  bool passes(const QString& gate);

  mutable QMutex mutex_;
  QList<HubRequest> requests_;
  QHash<QString, HubReply> standing_;
  QHash<QString, QList<HubReply>> queued_;
  QSet<QString> openGates_;
  QHash<QString, int> held_;
  std::function<HubReply(const HubRequest&)> any_;

  QThread* thread_ = nullptr;
  HubServer* server_ = nullptr;
  quint16 port_ = 0;
};

}  // namespace nork::test
