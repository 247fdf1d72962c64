/*
 * Builds the hub's addresses and sends the quick task panel's requests to it as coroutines.
 * taskChat and taskLogin both go through taskCall, which checks the address, posts once, waits
 * within a time limit and turns the outcome into a JSON object or a failure text. They share the
 * login file: taskLogin writes it, taskToken reads it anew at each call, and taskCall removes it
 * when the hub denies access, which taskChat notices by asking for the token again.
 */
#include "quicktask/task_hub.h"

#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <cmath>
#include <memory>

#include "core/globals.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "net/auth_store.h"
#include "net/hub_auth.h"
#include "net/hub_login.h"
#include "net/read_once_body.h"
#include "net/reply_body.h"

namespace nork {

namespace {

const QByteArray taskCookie = "ne=yxjuy";
// A quick task's answer is a short JSON record; anything far larger is not one.
constexpr qint64 taskReplyCap = 4 << 20;

QString loginFailedText() {
  return QStringLiteral("Не вдалося увійти");
}

// A call's time limit; a test may shorten every one through NORK_TEST_TASK_LIMIT_MS.
int taskLimitMs(int seconds) {
  // Unset, unreadable, zero or negative values fall back to the caller's seconds, so 40 gives
  // 40000 ms.
  bool ok = false;
  const int test = qEnvironmentVariableIntValue("NORK_TEST_TASK_LIMIT_MS", &ok);
  return ok && test > 0 ? test : seconds * 1000;
}

bool isLoopback(const QUrl& url) {
  const QString host = url.host();
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost");
}

// Frees the reply on whichever co_return ends the call. The QPointer turns null if the reply is
// destroyed during the wait, so nothing is deleted twice.
struct DeleteLater {
  QPointer<QNetworkReply> reply;
  ~DeleteLater() {
    if (reply) reply->deleteLater();
  }
};

QJsonObject objectOf(const QByteArray& bytes) {
  const QJsonDocument document = QJsonDocument::fromJson(bytes);
  return document.isObject() ? document.object() : QJsonObject();
}

}  // namespace

QString taskNoLinkText() {
  return QStringLiteral("Немає звʼязку з Хабом");
}

QString taskHost() {
  // Plain http to a test's own loopback server only: the token and the
  // cookie never go in the clear to another machine.
  const QString test = qEnvironmentVariable("NORK_TEST_SHOT_HUB");
  if (const QUrl url(test); !test.isEmpty() && url.isValid() && isLoopback(url))
    return test.endsWith('/') ? test.chopped(1) : test;
  return hubSite();
}

QString taskHub() {
  return taskHost() + QStringLiteral("/api/");
}

QUrl taskPageUrl() {
  return QUrl(taskHost() + QStringLiteral("/nork-chat.html"));
}

bool isTaskOrigin(const QUrl& page) {
  const QUrl hub(taskHost());
  const auto port = [](const QUrl& url) {
    return url.port(url.scheme().compare("https", Qt::CaseInsensitive) == 0 ? 443 : 80);
  };
  return page.isValid() && !page.host().isEmpty() &&
         page.scheme().compare(hub.scheme(), Qt::CaseInsensitive) == 0 &&
         page.host().compare(hub.host(), Qt::CaseInsensitive) == 0 && port(page) == port(hub);
}

QString taskAuthFile() {
  return QDir::homePath() + QStringLiteral("/whisper/kalyn/auth.json");
}

std::optional<QString> taskToken() {
  const std::optional<QByteArray> bytes = readBytes(taskAuthFile(), storeCap::small);
  if (!bytes) return std::nullopt;
  const QJsonValue token = objectOf(*bytes).value(QStringLiteral("token"));
  if (!token.isString() || token.toString().isEmpty()) return std::nullopt;
  return token.toString();
}

double taskVoiceSeconds(qsizetype bytes) {
  // std::round takes halves away from zero; tenths counted in whole numbers
  // so that 1.05 is not 1.0499….
  const qint64 sound = std::max<qint64>(bytes - 44, 0);
  // One tenth of a second is 3200 bytes (16000 samples × 2 bytes / 10). For 33644 bytes, 33600 /
  // 3200 = 10.5 rounds to 11, giving 1.1.
  return std::round(double(sound) / 3200.0) / 10.0;
}

QString taskQueryText(const QString& text) {
  QString out;
  // Walks whole code points, not UTF-16 units, so a character outside the basic plane is
  // classified and encoded as one.
  for (const uint code : text.toUcs4()) {
    const QString one = QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
    // Combining marks stay with the letters they modify; escaping them would split a written
    // letter.
    if (QChar::isLetterOrNumber(code) || QChar::category(code) == QChar::Mark_NonSpacing ||
        QChar::category(code) == QChar::Mark_SpacingCombining ||
        QChar::category(code) == QChar::Mark_Enclosing) {
      out += one;
      continue;
    }
    // A space becomes "%20" and "—" becomes "%E2%80%94". Escaping "&", "#" and "%" keeps the text
    // from ending or altering the query it is put into.
    for (const char byte : one.toUtf8())
      out += QStringLiteral("%%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0')).toUpper();
  }
  return out;
}

// `network` and `sent` are used across the wait, so both must outlive the task; the other
// arguments are its own copies.
QCoro::Task<Result<QJsonObject>> taskCall(QNetworkAccessManager& network, QString action, QByteArray body,
                                          QString contentType, int timeoutSeconds, bool auth, bool* sent) {
  if (sent) *sent = false;
  const QUrl url(taskHub() + action);
  // The hub is the user's address now: the token and the password go only
  // over https or to this machine.
  if (!mayCarryAuth(url)) co_return Result<QJsonObject>(Failure{insecureHubText()});
  QNetworkRequest request(url);
  // With both set to Manual, Qt's cookie jar is neither read nor filled, and the Cookie header set
  // below goes out as written.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // The token header never follows a redirect to another host.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  const int limitMs = taskLimitMs(timeoutSeconds);
  request.setTransferTimeout(limitMs);
  // Never sent twice: the hub may have made a task of a request whose
  // connection then dropped, so Qt gets a body it cannot rewind.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  // Qt does not buffer this body and so cannot measure it; the length has to be stated while
  // `body` still holds the bytes.
  request.setHeader(QNetworkRequest::ContentLengthHeader, qint64(body.size()));
  request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
  request.setRawHeader("Content-Type", contentType.toUtf8());
  request.setRawHeader("Cookie", taskCookie);
  if (auth) {
    const std::optional<QString> token = taskToken();
    if (!token) co_return Result<QJsonObject>(Failure{QStringLiteral("login")});
    request.setRawHeader("X-NORK-Token", token->toUtf8());
  }
  // Taken before the move below empties `body`; it also decides which signal marks the request as
  // out.
  const qint64 size = body.size();
  auto* device = new ReadOnceBody(std::move(body));
  QNetworkReply* reply = network.post(request, device);
  // Qt reads the device while sending, so it must live as long as the reply and goes with it.
  device->setParent(reply);
  const DeleteLater guard{reply};
  // Shared with the signal handlers, which may still run after this coroutine has returned, until
  // the reply is really deleted.
  auto out = std::make_shared<bool>(false);
  const auto wentOut = [out] { *out = true; };
  // A body is out when its last byte is; a request without one, when Qt has
  // written it. An answer that began says the same.
  if (size > 0)
    QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [out, size](qint64 done, qint64) {
      if (done >= size) *out = true;
    });
  else
    QObject::connect(reply, &QNetworkReply::requestSent, reply, wentOut);
  QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, wentOut);
  // The idle limit alone lets a hub that drips a byte now and then hold it for ever.
  QTimer::singleShot(limitMs, reply, [reply] { reply->abort(); });
  const auto received = ReplyBody::take(reply, taskReplyCap);
  co_await reply;
  // Reads the shared flag, not the reply, so it is right even when the reply is already gone.
  if (sent) *sent = *out;
  // Must come before any use of `reply` below, which would otherwise dangle.
  if (!guard.reply) co_return Result<QJsonObject>(Failure{taskNoLinkText()});
  if (received->tooLarge()) {
    qCDebug(lcHub) << "quick task call" << action.section('?', 0, 0) << "answered more than" << taskReplyCap;
    co_return Result<QJsonObject>(Failure{taskNoLinkText()});
  }
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) {
    qCDebug(lcHub) << "quick task call" << action.section('?', 0, 0) << "failed:" << reply->errorString();
    co_return Result<QJsonObject>(Failure{taskNoLinkText()});
  }
  const int code = status.toInt();
  const QJsonObject answer = objectOf(received->bytes());
  const QJsonValue error = answer.value(QStringLiteral("error"));
  // A 401 or 403 with a token falls through to the failure below either way; the login file goes
  // only on the exact denial text, so another refusal keeps the user logged in.
  if (auth && (code == 401 || code == 403)) {
    if (error.toString() == QStringLiteral("Немає доступу") && error.isString())
      QFile::remove(taskAuthFile());
  } else if (code >= 200 && code <= 299) {
    co_return Result<QJsonObject>(answer);
  }
  co_return Result<QJsonObject>(
      Failure{error.isString() ? error.toString() : QStringLiteral("Хаб відповів %1").arg(code)});
}

QCoro::Task<QJsonObject> taskChat(QNetworkAccessManager& network, QJsonObject message, QByteArray body,
                                  std::function<bool()> recording, bool* sent) {
  if (sent) *sent = false;
  if (!taskToken()) co_return QJsonObject{{"login", true}};
  const QString json = QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact));
  // Noted before the call because `body` is moved in the same argument list, where evaluation
  // order is not fixed. A call with an attachment gets 120 s, one without 40 s.
  const bool withBody = !body.isEmpty();
  const Result<QJsonObject> answer =
      co_await taskCall(network, QStringLiteral("nork_chat?j=") + taskQueryText(json), std::move(body),
                        QStringLiteral("application/octet-stream"), withBody ? 120 : 40, true, sent);
  // The token is looked up again after a failure: if taskCall removed the file on a denial, the
  // page gets "login" beside the error, while a 500 leaves the file and yields the error alone.
  QJsonObject reply;
  if (answer.ok())
    reply = answer.value();
  else if (taskToken())
    reply = QJsonObject{{"error", answer.error()}};
  else
    reply = QJsonObject{{"login", true}, {"error", answer.error()}};
  // Asked after the wait, so it tells the state when the answer came, and replaces any "rec" the
  // hub sent. An empty `recording` counts as false.
  reply.insert(QStringLiteral("rec"), recording ? recording() : false);
  co_return reply;
}

QCoro::Task<QJsonObject> taskLogin(QNetworkAccessManager& network, QString login, QString password) {
  const QJsonObject request{{"login", loginName(login)}, {"password", password}, {"device", deviceName()}};
  const Result<QJsonObject> answer = co_await taskCall(network, QStringLiteral("nork_login"),
                                                       QJsonDocument(request).toJson(QJsonDocument::Compact),
                                                       QStringLiteral("application/json"), 30, false);
  if (!answer.ok()) co_return QJsonObject{{"error", answer.error()}};
  // A success status is not enough: a body that was not a JSON object arrives here as {} and fails
  // for want of a token.
  if (!answer->value(QStringLiteral("token")).isString()) co_return QJsonObject{{"error", loginFailedText()}};
  const QByteArray record = QJsonDocument(authRecord(answer.value(), login)).toJson(QJsonDocument::Compact);
  ignoreFailure(writePrivateFile(taskAuthFile(), record), lcHub, "quick task login not stored");
  co_return QJsonObject{{"ok", true}};
}

}  // namespace nork
