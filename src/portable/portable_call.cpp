#include "portable/portable_call.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "core/globals.h"
#include "core/log.h"
#include "portable/portable.h"
#include "portable/portable_paths.h"
#include "portable/reply_body.h"

namespace nork {

namespace {

constexpr int kCallTimeoutMs = 60000;
// A JSON answer of the hub is small; a larger one is not an answer.
constexpr qint64 kMaxReplyBytes = 4 << 20;

struct DeleteLater {
  QPointer<QNetworkReply> reply;
  ~DeleteLater() {
    if (reply) reply->deleteLater();
  }
};

}  // namespace

QString hubSilentText() {
  return QStringLiteral("Хаб не відповів");
}
QString hubRefusedText() {
  return QStringLiteral("Хаб не прийняв запит");
}

QNetworkAccessManager& portableNetwork() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return *manager;
}

QNetworkRequest portableRequest(const QUrl& url, const QByteArray& contentType, const AuthHeader& auth,
                                int timeoutMs) {
  QNetworkRequest request(url);
  request.setTransferTimeout(timeoutMs);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setRawHeader("Content-Type", contentType);
  request.setRawHeader("Cookie", portableCookie);
  request.setRawHeader(auth.header.toUtf8(), auth.value.toUtf8());
  return request;
}

QCoro::Task<Result<QJsonObject>> Portable::call(QString action, QJsonObject body, AuthHeader auth) {
  const QUrl url(globals().hubBase + action);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
    co_return Result<QJsonObject>(Failure{hubSilentText()});
  // The token never travels in the clear to another machine.
  if (!mayCarryAuth(url)) co_return Result<QJsonObject>(Failure{insecureHubText()});

  const QNetworkRequest request = portableRequest(url, "application/json", auth, kCallTimeoutMs);
  QNetworkReply* reply = portableNetwork().post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
  const DeleteLater guard{reply};
  // The idle limit alone lets a hub that drips a byte now and then hold the
  // worker for ever.
  QTimer::singleShot(kCallTimeoutMs, reply, [reply] { reply->abort(); });
  const auto received = ReplyBody::take(reply, kMaxReplyBytes);
  co_await reply;
  if (!guard.reply || received->tooLarge()) co_return Result<QJsonObject>(Failure{hubSilentText()});
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) co_return Result<QJsonObject>(Failure{hubSilentText()});
  if (status.toInt() != 200) {
    qCDebug(lcPortable) << action << "status" << status.toInt();
    co_return Result<QJsonObject>(Failure{hubRefusedText()});
  }
  const QJsonDocument document = QJsonDocument::fromJson(received->bytes());
  if (!document.isObject()) co_return Result<QJsonObject>(Failure{hubRefusedText()});
  co_return Result<QJsonObject>(document.object());
}

}  // namespace nork
