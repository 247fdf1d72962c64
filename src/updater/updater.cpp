#include "updater/updater.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <memory>

#include <signal.h>

#include "core/dialogs.h"
#include "core/settings.h"
#include "platform/private_folders.h"
#include "portable/reply_body.h"
#include "updater/update_script.h"
#include "updater/version.h"

namespace nork {

namespace {

Q_LOGGING_CATEGORY(lcUpdater, "nork.updater", QtInfoMsg)

constexpr int checkEveryMs = 1800 * 1000;
constexpr int manifestTimeoutMs = 20000;
// A manifest is a few short keys; anything far larger is not one.
constexpr qint64 manifestCap = 64 * 1024;
// Bytes read and hashed at a time, so the package never sits in memory whole.
constexpr qint64 readAtMost = 8'000'000;

// Where the newest version is announced; the package lies beside it.
const Setting<QString> updateManifest{"updateManifest",
                                      QStringLiteral(NORK_REMOTE_HUB "/download/Nork-Mac.json")};

const QString failedPrefix = QStringLiteral("Оновлення не вийшло: ");
const QString notServedText = QStringLiteral("Хаб не віддав оновлення");
const QString damagedText = QStringLiteral("Файл оновлення пошкоджений — спробуйте ще раз");
const QString recordingText = QStringLiteral("Йде запис — оновіть після нього");

QNetworkAccessManager& network() {
  static QPointer<QNetworkAccessManager> manager;
  if (!manager) manager = new QNetworkAccessManager(QCoreApplication::instance());
  return *manager;
}

struct DeleteLater {
  QPointer<QNetworkReply> reply;
  ~DeleteLater() {
    if (reply) reply->deleteLater();
  }
};

QNetworkRequest plainRequest(const QUrl& url) {
  QNetworkRequest request(url);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  return request;
}

// The version becomes part of a file name: a slash or NUL from the hub must not
// lead the file elsewhere.
QString packageName(QString version) {
  version.replace(u'/', u'_').replace(QChar(0), u'_');
  return QStringLiteral("Nork-") + version + QStringLiteral(".tar.gz");
}

}  // namespace

Updater::Updater() {
  timer_.setInterval(checkEveryMs);
  connect(&timer_, &QTimer::timeout, this, [] { (void)Updater::shared().check(); });
}

Updater::~Updater() = default;

Updater& Updater::shared() {
  static Updater* one = new Updater;
  return *one;
}

bool Updater::available() const {
  return !latest().isEmpty() && norkNewer(latest(), norkVersion);
}

void Updater::start() {
  (void)check();
  timer_.start();
}

QUrl Updater::manifestUrl() {
  if (qEnvironmentVariableIsSet("NORK_TEST_UPDATE_MANIFEST"))
    return QUrl(qEnvironmentVariable("NORK_TEST_UPDATE_MANIFEST"));
  return QUrl(updateManifest.value());
}

QUrl Updater::packageUrl() {
  QUrl url = manifestUrl();
  QString path = url.path();
  if (path.endsWith(QStringLiteral(".json"))) path.chop(5);
  url.setPath(path + QStringLiteral(".tar.gz"));
  return url;
}

QString Updater::scriptPath() const {
  return folder_.isEmpty() ? QString() : folder_ + QStringLiteral("/nork-update.sh");
}

QCoro::Task<bool> Updater::check() {
  QPointer<Updater> self(this);
  QNetworkRequest request = plainRequest(manifestUrl());
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(manifestTimeoutMs);
  QNetworkReply* reply = network().get(request);
  const DeleteLater guard{reply};
  // The idle limit alone lets a hub that drips a byte now and then hold it for ever.
  QTimer::singleShot(manifestTimeoutMs, reply, [reply] { reply->abort(); });
  const auto received = ReplyBody::take(reply, manifestCap);
  co_await reply;
  if (!self || !guard.reply || received->tooLarge()) co_return false;
  if (reply->error() != QNetworkReply::NoError) co_return false;
  if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) co_return false;
  const QJsonDocument document = QJsonDocument::fromJson(received->bytes());
  if (!document.isObject()) co_return false;
  const QJsonObject manifest = document.object();
  const QJsonValue version = manifest.value(QStringLiteral("version"));
  if (!version.isString()) co_return false;
  const QJsonValue digest = manifest.value(QStringLiteral("sha256"));
  sha = digest.isString() ? digest.toString() : QString();
  latest.set(version.toString());
  co_return true;
}

void Updater::update(bool recording) {
  if (!available() || !busy().isEmpty()) return;
  if (recording) {
    flash(recordingText, 4);
    return;
  }
  busy.set(QStringLiteral("Завантажую…"));
  (void)install();
}

QCoro::Task<Result<QString>> Updater::download(QString target) {
  QFile file(target);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    co_return Result<QString>(Failure{file.errorString()});
  QNetworkReply* reply = network().get(plainRequest(packageUrl()));
  const DeleteLater guard{reply};
  auto hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
  auto writeFailure = std::make_shared<QString>();
  // Hashed while it comes, a bounded piece at a time; the body of a refusal is
  // not kept.
  connect(reply, &QNetworkReply::readyRead, reply, [reply, &file, hash, writeFailure] {
    const bool served = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    while (reply->bytesAvailable() > 0) {
      const QByteArray piece = reply->read(readAtMost);
      if (!served || !writeFailure->isEmpty()) continue;
      if (file.write(piece) != piece.size()) {
        *writeFailure = file.errorString();
        reply->abort();
        return;
      }
      hash->addData(piece);
    }
  });
  co_await reply;
  if (!guard.reply) co_return Result<QString>(Failure{notServedText});
  if (!writeFailure->isEmpty()) co_return Result<QString>(Failure{*writeFailure});
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && status.toInt() != 200) co_return Result<QString>(Failure{notServedText});
  if (reply->error() != QNetworkReply::NoError) co_return Result<QString>(Failure{reply->errorString()});
  if (!status.isValid()) co_return Result<QString>(Failure{notServedText});
  if (!file.flush()) co_return Result<QString>(Failure{file.errorString()});
  file.close();
  co_return Result<QString>(QString::fromLatin1(hash->result().toHex()));
}

QCoro::Task<> Updater::install() {
  QPointer<Updater> self(this);
  const QString version = latest();
  auto fail = [self](const QString& why) {
    if (self) self->busy.set(QString());
    flash(failedPrefix + why, 5);
  };
  if (folder_.isEmpty()) folder_ = makePrivateFolder(QStringLiteral("update"));
  if (folder_.isEmpty()) {
    fail(QStringLiteral("не вдалося створити тимчасову папку"));
    co_return;
  }
  const QString part = folder_ + QStringLiteral("/download.part");
  const Result<QString> digest = co_await download(part);
  if (!self) co_return;
  if (!digest) {
    QFile::remove(part);
    fail(digest.error());
    co_return;
  }
  const QString package = folder_ + u'/' + packageName(version);
  QFile::remove(package);
  if (QFile moved(part); !moved.rename(package)) {
    fail(moved.errorString());
    co_return;
  }
  // Exactly as announced: another case or no digest at all is a damaged file.
  if (*digest != sha) {
    fail(damagedText);
    co_return;
  }
  busy.set(QStringLiteral("Ставлю ") + latest() + QStringLiteral("…"));
  if (const Result<bool> started = launchScript(package); !started) fail(started.error());
}

Result<bool> Updater::launchScript(const QString& package) {
  UpdateScriptPlan plan;
  plan.pid = pid > 0 ? pid : QCoreApplication::applicationPid();
  plan.program = program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
  plan.root = installedRoot(plan.program);
  plan.package = package;
  plan.work = folder_;
  QSaveFile script(scriptPath());
  if (!script.open(QIODevice::WriteOnly)) return Failure{script.errorString()};
  script.write(updateScript(plan).toUtf8());
  if (!script.commit()) return Failure{script.errorString()};

  qint64 shell = 0;
  if (!QProcess::startDetached(QStringLiteral("/bin/sh"), {scriptPath()}, folder_, &shell))
    return Failure{QStringLiteral("не вдалося запустити /bin/sh")};
  if (quit && quit()) return true;
  // The quit was refused (the recording goes on): the script must not install
  // at some later quit, and the offer stays.
  ::kill(static_cast<pid_t>(shell), SIGTERM);
  qCDebug(lcUpdater) << "quit refused; the installation is called off";
  busy.set(QString());
  flash(recordingText, 4);
  return true;
}

}  // namespace nork
