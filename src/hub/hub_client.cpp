#include "hub/hub_client.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QUrl>

#include <memory>

#include "core/globals.h"
#include "core/log.h"
#include "net/hub_auth.h"
#include "net/read_once_body.h"
#include "net/reply_body.h"
#include "net/thread_network.h"
#include "net/transfer_watch.h"

namespace nork {

HubError::HubError(int code, QString text) : code_(code), text_(std::move(text)), utf8_(text_.toUtf8()) {}

namespace {

constexpr int kMaxSends = 3;

HubLimits& limits() {
  static HubLimits value;
  return value;
}

// The connection closed before a whole answer came back.
bool connectionLost(QNetworkReply::NetworkError error) {
  return error == QNetworkReply::RemoteHostClosedError || error == QNetworkReply::ContentReSendError;
}

QString transportText(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
      return QStringLiteral("Звʼязок із Хабом обірвався");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
      return QStringLiteral("Хаб не відповів вчасно");
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::InsecureRedirectError:
      return QStringLiteral("Не вдалося захищене зʼєднання з Хабом");
    default:
      return QStringLiteral("Немає звʼязку з Хабом");
  }
}

// The reply's own "error" text when it is a JSON object that has one, cut to
// what a person reads.
QString statusText(const QByteArray& body) {
  const QJsonValue error = QJsonDocument::fromJson(body).object().value("error");
  if (!error.isString()) return QStringLiteral("Хаб не відповів");
  QString text = error.toString();
  const int most = limits().maxErrorChars;
  if (text.size() > most) {
    qsizetype cut = most;
    if (text[cut - 1].isHighSurrogate()) --cut;
    text = text.left(cut) + QStringLiteral("…");
  }
  return text;
}

// The trail of a failed call: the action and why, never the body or the login.
HubError failed(const QString& action, int code, const QString& text, const QString& why) {
  qCDebug(lcHub).noquote() << action << "failed:" << why << "—" << text;
  return HubError(code, text);
}

// Scheme, host and port, the port the scheme's own when none is given.
bool sameOrigin(const QUrl& a, const QUrl& b) {
  const auto port = [](const QUrl& u) {
    return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80);
  };
  return a.isValid() && a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
         a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

QString originOf(const QUrl& url) {
  return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo)
      .toDisplayString();
}

struct DeleteLater {
  QPointer<QNetworkReply> reply;
  ~DeleteLater() {
    if (reply) reply->deleteLater();
  }
};

}  // namespace

HubLimits hubLimits() {
  return limits();
}

void setHubLimits(const HubLimits& value) {
  limits() = value;
}

QCoro::Task<QByteArray> hub(QString action, QJsonObject body) {
  Q_ASSERT(!QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread());

  const auto auth = hubAuth();
  if (!auth) throw failed(action, HubError::NoLogin, QStringLiteral("Увійдіть у Хаб"), "no login");

  const QUrl url(globals().hubBase + action);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
    throw failed(action, HubError::Transport, QStringLiteral("Неправильна адреса Хабу"), "bad address");
  if (!mayCarryAuth(url)) throw failed(action, HubError::Transport, insecureHubText(), "insecure address");

  const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);

  QNetworkRequest request(url);
  const HubLimits limit = limits();
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // HTTP/1.1, where the read-once body below keeps Qt from resending.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // Redirects are ours to follow: Qt would send the read-once body again and
  // fail, and the header must never follow one to some other host.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  request.setRawHeader("Content-Type", "application/json");
  request.setRawHeader("Cookie", "co=" + globals().workspaceId.toUtf8());
  request.setRawHeader(auth->header.toLatin1(), auth->value.toUtf8());
  // A connection of its own each time: a request never lands on a kept-alive
  // connection that the server has already dropped.
  request.setRawHeader("Connection", "close");
  request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(bytes.size()));
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);

  // Creating a task or a meeting on the hub twice is worse than failing once:
  // a lost connection may have lost only the answer.
  const bool creates = action == QLatin1String("nork_task_new") || action == QLatin1String("nork_record") ||
                       (action == QLatin1String("nork_meeting") && !body.contains(QLatin1String("id")));
  const int maxSends = creates ? 1 : kMaxSends;
  bool redirected = false;
  for (int sends = 1;; ++sends) {
    qCDebug(lcHub).noquote() << action << "send" << sends << "of" << maxSends;
    auto* device = new ReadOnceBody(bytes);
    QNetworkReply* reply = threadNetwork().post(request, device);
    device->setParent(reply);
    const DeleteLater guard{reply};
    // A long text on a slow line goes out for as long as bytes keep moving;
    // the answer limit stops a server that drips its answer.
    const auto timing = watchTransfer(reply, TransferLimits{limit.idleMs, limit.deadlineMs}, bytes.size());
    // Past the limit the reply is dropped as it comes, never held whole.
    const auto received = ReplyBody::take(reply, limit.maxReplyBytes);
    co_await reply;
    // The manager goes with the application at quit.
    if (!guard.reply)
      throw failed(action, HubError::Transport, transportText(QNetworkReply::OperationCanceledError),
                   "quitting");
    if (received->tooLarge())
      throw failed(action, HubError::Transport, QStringLiteral("Відповідь Хабу завелика"), "reply too large");
    if (timing->idle || timing->late)
      throw failed(action, HubError::Transport, transportText(QNetworkReply::TimeoutError),
                   timing->idle ? "idle" : "answer too slow");

    const QNetworkReply::NetworkError error = reply->error();
    const QString why = reply->errorString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A redirect is named when it leads to another origin, and only 307 and
    // 308 are followed: they ask for the same request at another address, the
    // hub having acted on nothing. Followed once, within the same origin, with
    // the same body; not a resend after a loss, so it takes none of their
    // count. Qt reports them as a failed resend of the body, whatever the policy.
    const int code = status.isValid() ? status.toInt() : 0;
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (code >= 300 && code < 400 && !location.isEmpty()) {
      const QUrl target = request.url().resolved(location);
      if (!sameOrigin(target, request.url()))
        throw failed(action, HubError::Status,
                     QStringLiteral("Хаб переадресовує запит на іншу адресу (%1), туди Nork його не надсилає")
                         .arg(originOf(target)),
                     QStringLiteral("redirect %1 to another origin").arg(code));
      if (code == 307 || code == 308) {
        if (redirected)
          throw failed(action, HubError::Status, QStringLiteral("Хаб переадресовує запит по колу"),
                       "second redirect");
        qCDebug(lcHub).noquote() << action << "follows a" << code << "redirect";
        redirected = true;
        request.setUrl(target);
        --sends;
        continue;
      }
    }
    if (connectionLost(error)) {
      qCDebug(lcHub).noquote() << action << "connection lost:" << why;
      if (sends < maxSends) continue;
      throw failed(action, HubError::Transport, transportText(error), why);
    }
    if (status.isValid() && status.toInt() != 200)
      throw failed(action, HubError::Status, statusText(received->bytes()),
                   QStringLiteral("status ") + status.toString());
    if (status.isValid() && error == QNetworkReply::NoError) {
      QByteArray answer = received->bytes();
      qCDebug(lcHub).noquote() << action << "answered," << answer.size() << "bytes";
      co_return answer;
    }
    throw failed(action, HubError::Transport, transportText(error), why);
  }
}

}  // namespace nork
