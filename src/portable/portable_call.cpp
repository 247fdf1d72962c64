/*
 * Builds the worker's hub requests and carries one JSON action from URL check to parsed reply.
 * portableRequest prepares the headers shared with the audio upload, and Portable::call adds the
 * body, the time limits and the size cap before it suspends until the reply ends. Failures come
 * back as one of a few fixed texts, which the upload queue reads as outcomes. The time limits are
 * one process-wide value that both kinds of request read as they are sent.
 */
#include "portable/portable_call.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>
#include <memory>

#include "core/globals.h"
#include "core/log.h"
#include "net/read_once_body.h"
#include "net/reply_body.h"
#include "net/thread_network.h"
#include "portable/portable.h"
#include "portable/portable_paths.h"

namespace nork {

namespace {

// A JSON answer of the hub is small; a larger one is not an answer.
constexpr qint64 kMaxReplyBytes = 4 << 20;

struct DeleteLater {
  QPointer<QNetworkReply> reply;
  ~DeleteLater() {
    if (reply) reply->deleteLater();
  }
};

PortableLimits& limits() {
  static PortableLimits value;
  return value;
}

}  // namespace

// Doubles as an outcome: stepOf in upload.cpp compares an error with hubRefusedText(), and any
// other text counts as a lost connection. The two texts must therefore stay different, since only
// a refusal lengthens the wait before the next try.
QString hubSilentText() {
  return QStringLiteral("Хаб не відповів");
}
QString hubRefusedText() {
  return QStringLiteral("Хаб не прийняв запит");
}

PortableLimits portableLimits() {
  return limits();
}

void setPortableLimits(const PortableLimits& value) {
  limits() = value;
}

QNetworkRequest portableRequest(const QUrl& url, const QByteArray& contentType, const AuthHeader& auth) {
  QNetworkRequest request(url);
  // With automatic loading, cookies from the manager's jar would replace the Cookie header set by
  // hand below.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // A redirect to another scheme, host or port fails the reply, so the authentication header stays
  // with the origin it was meant for.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setRawHeader("Content-Type", contentType);
  request.setRawHeader("Cookie", hubCookie);
  request.setRawHeader(auth.header.toUtf8(), auth.value.toUtf8());
  return request;
}

// Parameters are taken by value because the coroutine outlives the caller's temporaries once it
// suspends. The action is appended to the base as is, so the base must bring its own trailing
// slash.
QCoro::Task<Result<QJsonObject>> Portable::call(QString action, QJsonObject body, AuthHeader auth) {
  const QUrl url(globals().hubBase + action);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
    co_return Result<QJsonObject>(Failure{hubSilentText()});
  // The token never travels in the clear to another machine.
  if (!mayCarryAuth(url)) co_return Result<QJsonObject>(Failure{insecureHubText()});

  QNetworkRequest request = portableRequest(url, "application/json", auth);
  const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
  // Never sent twice: the hub may have acted on a request whose connection
  // then dropped (a second "nork_record" would make a second meeting).
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setRawHeader("Connection", "close");
  request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(bytes.size()));
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  auto* device = new ReadOnceBody(bytes);
  QNetworkReply* reply = threadNetwork().post(request, device);
  // The body must last as long as the transfer reads from it, so the reply owns it.
  device->setParent(reply);
  const DeleteLater guard{reply};
  // A long transcript on a slow line goes out for as long as it takes.
  watchTransfer(reply, limits().call, bytes.size());
  const auto received = ReplyBody::take(reply, kMaxReplyBytes);
  co_await reply;
  // The reply can be destroyed while this coroutine is suspended, so the guard's pointer is tested
  // before the reply is touched again.
  if (!guard.reply || received->tooLarge()) co_return Result<QJsonObject>(Failure{hubSilentText()});
  // No status means that no HTTP answer arrived, which counts as silence; a status other than 200
  // is a refusal.
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) co_return Result<QJsonObject>(Failure{hubSilentText()});
  if (status.toInt() != 200) {
    qCDebug(lcPortable) << action << "status" << status.toInt();
    co_return Result<QJsonObject>(Failure{hubRefusedText()});
  }
  const QJsonDocument document = QJsonDocument::fromJson(received->bytes());
  // Empty or malformed JSON gives a null document, so it is refused here just like a valid array
  // such as [].
  if (!document.isObject()) co_return Result<QJsonObject>(Failure{hubRefusedText()});
  co_return Result<QJsonObject>(document.object());
}

}  // namespace nork
