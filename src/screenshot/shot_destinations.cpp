/*
 * Delivers a finished screenshot to the clipboard, into a folder, or to the hub in exchange for a
 * share link. When the folder cannot be written or the hub gives no usable link, the picture goes
 * to the clipboard and a message says so. The upload is a coroutine: it finds the credentials,
 * checks the address, posts the PNG, waits, and turns the path in the answer into a link.
 */
#include "screenshot/shot_destinations.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoro/QCoroNetworkReply>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QUrl>
#include <QUrlQuery>

#include "core/dialogs.h"
#include "core/stored_files.h"
#include "net/hub_auth.h"
#include "net/reply_body.h"
#include "net/thread_network.h"
#include "portable/portable_paths.h"
#include "screenshot/shot_cfg.h"

namespace nork {

namespace {

constexpr int kUploadTimeoutMs = 60000;
constexpr qint64 kMaxReplyBytes = 1 << 20;
constexpr qint64 kMaxLoginFileBytes = 1 << 20;

QString kalynFile(const QString& name) {
  return QDir::homePath() + QStringLiteral("/whisper/kalyn/") + name;
}

std::optional<QByteArray> readSmall(const QString& path) {
  return readBytes(path, kMaxLoginFileBytes);
}

QString failedText(const QString& reason) {
  return QStringLiteral("Посилання не вийшло (") + reason + QStringLiteral(") — скрін у буфері");
}

// The clipboard is filled first, because the message tells the user the shot is already there.
void failTo(const QImage& picture, const QByteArray& png, const QString& reason) {
  toClipboard(picture, png);
  flash(failedText(reason), 6);
}

// Releases the reply on whichever path the coroutine leaves by. The QPointer turns null if the
// reply is destroyed earlier, so it is not deleted twice.
struct DeleteLater {
  QPointer<QNetworkReply> reply;
  ~DeleteLater() {
    if (reply) reply->deleteLater();
  }
};

}  // namespace

void toClipboard(const QImage& picture, const QByteArray& png) {
  auto* data = new QMimeData;
  data->setData(QStringLiteral("image/png"), png);
  // TIFF is an extra format that depends on an installed Qt image plugin; without it, or if
  // encoding fails, the PNG alone is offered.
  if (QImageWriter::supportedImageFormats().contains("tiff")) {
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    QImage plain = picture;
    plain.setDevicePixelRatio(1);
    if (plain.save(&buffer, "TIFF")) data->setData(QStringLiteral("image/tiff"), tiff);
  }
  // The clipboard takes ownership of `data`, so it is not deleted here.
  QGuiApplication::clipboard()->setMimeData(data);
}

// Dots stand in for the colons of the time, which some file systems refuse in names: 09:30:15
// becomes 09.30.15.
QString shotFileName(const QDateTime& when) {
  return QStringLiteral("Скрін ") + when.toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")) +
         QStringLiteral(".png");
}

void saveToFolder(const QImage& picture, const QByteArray& png) {
  const QString folder = ShotCfg::folder();
  // The result needs no check: if the folder could not be made, opening the file below fails and
  // takes the fallback.
  QDir().mkpath(folder);
  const QString name = shotFileName(QDateTime::currentDateTime());
  QSaveFile file(QDir(folder).filePath(name));
  // QSaveFile puts the file under its final name only at commit(), so a failure in any of these
  // steps leaves no half-written picture there.
  if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
    toClipboard(picture, png);
    flash(QStringLiteral("Папка недоступна — скрін у буфері"), 4);
    return;
  }
  flash(QStringLiteral("Скрін збережено: ") + QDir(folder).dirName() + "/" + name, 3);
}

// The token is preferred; a missing file, broken JSON or a value unfit for a header falls through
// to the secret. With neither, upload() sends nothing.
std::optional<ShotAuth> shotAuth() {
  if (const auto bytes = readSmall(kalynFile(QStringLiteral("auth.json")))) {
    const QJsonValue token = QJsonDocument::fromJson(*bytes).object().value("token");
    if (token.isString() && !token.toString().isEmpty() && fitsInHeader(token.toString()))
      return ShotAuth{"X-NORK-Token", token.toString()};
  }
  if (const auto bytes = readSmall(kalynFile(QStringLiteral("nork.secret")))) {
    const QString secret = QString::fromUtf8(*bytes).trimmed();
    if (!secret.isEmpty() && fitsInHeader(secret)) return ShotAuth{"X-NORK-Secret", secret};
  }
  return std::nullopt;
}

std::optional<QString> shareLink(const QString& path) {
  // "//host/…" or a path without its slash would make a link to another host.
  if (!path.startsWith(u'/') || path.startsWith(QLatin1String("//"))) return std::nullopt;
  // Five characters cover "/shot" without the next slash, so "/shot/abc" becomes the public
  // address followed by "/abc".
  if (path.startsWith(QLatin1String("/shot/"))) return shotPublic() + path.mid(5);
  return shotHub() + path;
}

// Both pictures are taken by value, since the coroutine is suspended during the request and still
// needs them for the fallback afterwards.
QCoro::Task<> upload(QImage picture, QByteArray png) {
  const std::optional<ShotAuth> auth = shotAuth();
  if (!auth) {
    toClipboard(picture, png);
    flash(QStringLiteral("Увійдіть у Хаб, щоб ділитися посиланням — поки скрін у буфері"), 5);
    co_return;
  }
  QUrl url(shotHub() + QStringLiteral("/api/nork_shot"));
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("days"), QString::number(ShotCfg::days()));
  query.addQueryItem(QStringLiteral("private"), ShotCfg::priv() ? QStringLiteral("1") : QStringLiteral("0"));
  url.setQuery(query);
  // The token and the secret never travel in the clear to another machine.
  if (!url.isValid() || !mayCarryAuth(url)) {
    failTo(picture, png, insecureHubText());
    co_return;
  }

  QNetworkRequest request(url);
  request.setTransferTimeout(kUploadTimeoutMs);
  // The cookie jar is neither read nor written; the request carries just the cookie set by hand
  // below.
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // A redirect is followed only to the same scheme, host and port, which keeps the credential
  // header with the hub.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setRawHeader("Cookie", hubCookie);
  request.setRawHeader("Content-Type", "image/png");
  request.setRawHeader(auth->header, auth->value.toUtf8());

  QNetworkReply* reply = threadNetwork().post(request, png);
  const DeleteLater guard{reply};
  const auto received = ReplyBody::take(reply, kMaxReplyBytes);
  co_await reply;
  // The reply may be destroyed during the wait, so the raw pointer is not used before this test.
  if (!guard.reply) co_return;

  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  // No status means no HTTP answer arrived, for example after a timeout, so Qt's own error text is
  // shown.
  if (!status.isValid()) {
    failTo(picture, png, reply->errorString());
    co_return;
  }
  const QJsonObject answer = QJsonDocument::fromJson(received->bytes()).object();
  const QJsonValue path = answer.value("path");
  // Broken JSON gives an empty object, so even a 200 without a usable path ends in the failure
  // branch below.
  const std::optional<QString> link = path.isString() ? shareLink(path.toString()) : std::nullopt;
  if (status.toInt() != 200 || !link) {
    const QJsonValue error = answer.value("error");
    failTo(picture, png, error.isString() ? error.toString() : QStringLiteral("Хаб не прийняв скрін"));
    co_return;
  }
  QGuiApplication::clipboard()->setText(*link);
  const int days = ShotCfg::days();
  QString text = QStringLiteral("Посилання скопійовано");
  // Zero days means the link does not expire, so no lifetime is mentioned.
  if (days != 0) text += QStringLiteral(" · зберігається ") + QString::number(days) + QStringLiteral(" дн.");
  flash(text, 3);
}

}  // namespace nork
