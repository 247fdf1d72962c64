/*
 * Cleans up the typed login, posts it with the password to the hub and stores the token that comes
 * back. sendLogin checks the address before building the request, then reads the answer through
 * ReplyBody under a size cap and two time limits. Success needs status 200, a usable token and a
 * saved auth.json; otherwise the caller gets a text to show.
 */
#include "net/hub_login.h"

#include <QCoro/QCoroNetworkReply>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>

#include <memory>

#include "core/globals.h"
#include "net/auth_store.h"
#include "net/hub_auth.h"
#include "net/reply_body.h"
#include "net/thread_network.h"

namespace nork {

namespace {

// Used twice: as the limit on a transfer without progress and as the limit on the whole request.
constexpr int kLoginTimeoutMs = 30000;
// A login reply is a few hundred bytes; anything far past that is not one.
constexpr qint64 kMaxReplyBytes = 1 << 20;
constexpr int kMaxErrorChars = 300;

QString noAnswerText() {
  return QStringLiteral("Хаб не відповів — перевірте інтернет");
}

// The hub's own reason, cut to what a person reads.
QString refusalText(const QJsonObject& reply) {
  const QJsonValue error = reply.value("error");
  if (!error.isString() || error.toString().trimmed().isEmpty()) return QStringLiteral("Не вдалося увійти");
  QString text = error.toString();
  if (text.size() > kMaxErrorChars) {
    qsizetype cut = kMaxErrorChars;
    // Keeps a surrogate pair whole: if unit 299 is the first half of a pair, the cut moves from
    // 300 to 299 and both halves go.
    if (text[cut - 1].isHighSurrogate()) --cut;
    text = text.left(cut) + QStringLiteral("…");
  }
  return text;
}

// A token that hubAuth would refuse to send is no login at all.
bool usableToken(const QJsonValue& token) {
  return token.isString() && !token.toString().isEmpty() && fitsInHeader(token.toString());
}

// Releases the reply at whichever co_return ends the login. The QPointer turns null if the reply
// is destroyed earlier, so it is not touched twice.
struct DeleteLater {
  QPointer<QNetworkReply> reply;
  ~DeleteLater() {
    if (reply) reply->deleteLater();
  }
};

}  // namespace

Alert loginAlert(const QString& message) {
  const QString hint = QStringLiteral("Логін і пароль — ті самі, що в Хабі kalyn.");
  return Alert{QStringLiteral("Вхід в Nork"),
               message.isEmpty() ? hint : message + "\n\n" + hint,
               {QStringLiteral("Увійти"), QStringLiteral("Пізніше")}};
}

// Only the ends are trimmed: "\t Ivan K " becomes "ivan k". A login of blanks alone becomes empty.
QString loginName(const QString& typed) {
  qsizetype from = 0, to = typed.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (from < to && blank(typed[from])) ++from;
  while (to > from && blank(typed[to - 1])) --to;
  return typed.mid(from, to - from).toLower();
}

QString deviceName() {
  const QString host = QSysInfo::machineHostName().trimmed();
  return host.isEmpty() ? QStringLiteral("Linux") : host;
}

// The strings are taken by value because a coroutine outlives the call expression; references
// could dangle after the first await.
QCoro::Task<Result<QString>> sendLogin(QString login, QString password) {
  const QUrl url(globals().hubBase + QStringLiteral("nork_login"));
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
    co_return Result<QString>(Failure{noAnswerText()});
  // The password never travels in the clear to another machine.
  if (!mayCarryAuth(url)) co_return Result<QString>(Failure{insecureHubText()});

  QNetworkRequest request(url);
  request.setTransferTimeout(kLoginTimeoutMs);
  // Manual on both sides keeps the manager's cookie jar out of it: it adds nothing to the Cookie
  // header set below and stores nothing from the reply.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // A redirect to another scheme, host or port is not followed, so the address checked above stays
  // the one that gets the password.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setRawHeader("Content-Type", "application/json");
  request.setRawHeader("Cookie", hubCookie);
  const QJsonObject body{{"login", login}, {"password", password}, {"device", deviceName()}};
  password.clear();
  const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);

  QNetworkReply* reply = threadNetwork().post(request, bytes);
  const DeleteLater guard{reply};
  // The idle limit alone lets a hub that drips a byte now and then hold the
  // login for ever.
  QTimer::singleShot(kLoginTimeoutMs, reply, [reply] { reply->abort(); });
  const auto received = ReplyBody::take(reply, kMaxReplyBytes);
  co_await reply;
  // The guard is asked first, since `reply` itself would dangle if the object was destroyed during
  // the wait.
  if (!guard.reply || received->tooLarge()) co_return Result<QString>(Failure{noAnswerText()});

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means that no HTTP answer came, as after a timeout or a failed connection.
  if (!status.isValid()) co_return Result<QString>(Failure{noAnswerText()});
  const QJsonDocument document = QJsonDocument::fromJson(received->bytes());
  if (!document.isObject()) co_return Result<QString>(Failure{noAnswerText()});
  const QJsonObject answer = document.object();
  // A refusal with a JSON body shows the hub's reason. Status 200 without a usable token ends here
  // too, before anything is written.
  if (status.toInt() != 200 || !usableToken(answer.value("token")))
    co_return Result<QString>(Failure{refusalText(answer)});

  const QJsonObject record = authRecord(answer, login);
  // Told "logged in" only when the token is really kept.
  if (const Done saved = saveAuth(record); !saved) co_return Result<QString>(Failure{saved.error()});
  co_return Result<QString>(record.value("name").toString());
}

}  // namespace nork
