#include "updater/updater.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <limits>
#include <memory>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include "core/dialogs.h"
#include "core/globals.h"
#include "core/log.h"
#include "core/settings.h"
#include "net/hub_auth.h"
#include "net/reply_body.h"
#include "net/thread_network.h"
#include "platform/private_folders.h"
#include "platform/program_run.h"
#include "updater/update_script.h"
#include "updater/version.h"

namespace nork {

namespace {

constexpr int checkEveryMs = 1800 * 1000;
constexpr int manifestTimeoutMs = 20000;
// A manifest is a few short keys; anything far larger is not one.
constexpr qint64 manifestCap = 64 * 1024;
// Bytes read and hashed at a time, so the package never sits in memory whole.
constexpr qint64 readAtMost = 1 << 20;
// A package larger than this, when the manifest names no size, is not one.
constexpr qint64 downloadCap = qint64(512) << 20;

// Where the newest version is announced, when the user names no other place
// than the hub's; the package lies beside it.
const Setting<QString> updateManifest{"updateManifest"};

const QString failedPrefix = QStringLiteral("Оновлення не вийшло: ");
const QString notServedText = QStringLiteral("Хаб не віддав оновлення");
const QString damagedText = QStringLiteral("Файл оновлення пошкоджений — спробуйте ще раз");
const QString recordingText = QStringLiteral("Йде запис — оновіть після нього");
const QString tooLargeText = QStringLiteral("файл оновлення більший, ніж має бути");
const QString cancelledText = QStringLiteral("завантаження скасовано");
const QString stalledText = QStringLiteral("хаб перестав надсилати оновлення");
const QString downloadingText = QStringLiteral("Завантажую…");
const QString unsafeManifestText = QStringLiteral("адреса оновлень має бути https або локальною: ");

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
  // A redirect stays on the same scheme, host and port.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  return request;
}

// The version becomes part of a file name: a slash or NUL from the hub must not
// lead the file elsewhere.
QString packageName(QString version) {
  version.replace(u'/', u'_').replace(QChar(0), u'_');
  return QStringLiteral("Nork-") + version + QStringLiteral(".tar.gz");
}

// A new file of this process alone; whatever lay at the path is removed first.
Result<std::unique_ptr<QFile>> createPart(const QString& path) {
  QFile::remove(path);
  const int fd =
      ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return Failure{QString::fromLocal8Bit(std::strerror(errno))};
  auto file = std::make_unique<QFile>();
  if (!file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return Failure{file->errorString()};
  }
  return file;
}

}  // namespace

bool isUpdateAddress(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() && mayCarryAuth(url);
}

Updater::Updater(std::function<bool()> quit) : quit_(std::move(quit)) {
  timer_.setInterval(checkEveryMs);
  connect(&timer_, &QTimer::timeout, this, [this] { (void)check(); });
}

Updater::~Updater() = default;

bool Updater::available() const {
  return !latest().isEmpty() && norkNewer(latest(), norkVersion);
}

void Updater::finish() {
  // A download the quit cut short leaves nothing behind, its folder neither
  // when nothing else is in it (a waiting installation's script and package are).
  cancel();
  if (!folder_.isEmpty()) QDir().rmdir(folder_);
}

void Updater::start() {
  (void)check();
  timer_.start();
}

QUrl Updater::manifestUrl() {
  if (qEnvironmentVariableIsSet("NORK_TEST_UPDATE_MANIFEST"))
    return QUrl(qEnvironmentVariable("NORK_TEST_UPDATE_MANIFEST"));
  return QUrl(updateManifest.stored().value_or(hubSite() + QStringLiteral("/download/Nork-Mac.json")));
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
  if (!isUpdateAddress(manifestUrl())) {
    qCWarning(lcUpdater) << "the update address is neither https nor local; no check";
    co_return false;
  }
  QNetworkRequest request = plainRequest(manifestUrl());
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
  request.setTransferTimeout(manifestTimeoutMs);
  QNetworkReply* reply = threadNetwork().get(request);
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
  const double announced = manifest.value(QStringLiteral("size")).toDouble();
  size =
      announced >= 1 && announced <= double(std::numeric_limits<qint64>::max() / 2) ? qint64(announced) : 0;
  latest.set(version.toString());
  co_return true;
}

void Updater::update(bool recording) {
  if (!available() || !busy().isEmpty()) return;
  if (recording) {
    flash(recordingText, 4);
    return;
  }
  busy.set(downloadingText);
  (void)install();
}

bool Updater::downloading() const {
  return busy() == downloadingText;
}

QCoro::Task<Result<QString>> Updater::download(QString target) {
  const Result<std::unique_ptr<QFile>> created = createPart(target);
  if (!created) co_return Result<QString>(Failure{created.error()});
  QFile& file = **created;
  QNetworkRequest request = plainRequest(packageUrl());
  QNetworkReply* reply = threadNetwork().get(request);
  const DeleteLater guard{reply};
  downloading_ = reply;
  const qint64 cap = size > 0 ? size : downloadCap;
  auto hash = std::make_shared<QCryptographicHash>(QCryptographicHash::Sha256);
  auto failure = std::make_shared<QString>();
  auto taken = std::make_shared<qint64>(0);
  // Started again by every byte that comes, from the request on: a hub that
  // stops sending is given up on, whether before the answer or midway.
  QTimer stall;
  stall.setSingleShot(true);
  stall.setInterval(stallLimit_);
  connect(&stall, &QTimer::timeout, reply, [reply, failure] {
    if (failure->isEmpty()) *failure = stalledText;
    reply->abort();
  });
  connect(reply, &QNetworkReply::metaDataChanged, &stall, [&stall] { stall.start(); });
  connect(reply, &QNetworkReply::readyRead, &stall, [&stall] { stall.start(); });
  stall.start();
  // Hashed while it comes, a bounded piece at a time and only what is there
  // now, so that a fast hub never holds the event loop; the body of a refusal
  // is not kept.
  const auto drain = [reply, &file, hash, failure, taken, cap] {
    const bool served = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (served && failure->isEmpty() && declared.isValid() && declared.toLongLong() > cap) {
      *failure = tooLargeText;
      reply->abort();
      return;
    }
    const QByteArray piece = reply->read(readAtMost);
    if (!served || !failure->isEmpty() || piece.isEmpty()) return;
    *taken += piece.size();
    if (*taken > cap) {
      *failure = tooLargeText;
    } else if (file.write(piece) != piece.size()) {
      *failure = file.errorString();
    } else {
      hash->addData(piece);
      return;
    }
    reply->abort();
  };
  connect(reply, &QNetworkReply::readyRead, reply, drain);
  // An aborted reply is closed but may still count bytes it will never give.
  connect(reply, &QNetworkReply::finished, reply, [reply, drain, failure] {
    while (reply->isOpen() && failure->isEmpty() && reply->bytesAvailable() > 0) drain();
  });
  // Qt holds no more than this of the reply; the rest waits in the socket.
  // Set after the handlers are connected: setting it runs what Qt has posted
  // for the reply, which on a quick line is the whole answer.
  limitReadBuffer(reply, readAtMost);
  co_await reply;
  stall.stop();
  downloading_ = nullptr;
  if (!guard.reply) co_return Result<QString>(Failure{notServedText});
  if (!failure->isEmpty()) co_return Result<QString>(Failure{*failure});
  if (cancelled_) co_return Result<QString>(Failure{cancelledText});
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (status.isValid() && status.toInt() != 200) co_return Result<QString>(Failure{notServedText});
  if (reply->error() != QNetworkReply::NoError) co_return Result<QString>(Failure{reply->errorString()});
  if (!status.isValid()) co_return Result<QString>(Failure{notServedText});
  if (!file.flush()) co_return Result<QString>(Failure{file.errorString()});
  file.close();
  co_return Result<QString>(QString::fromLatin1(hash->result().toHex()));
}

void Updater::cancel() {
  cancelled_ = true;
  if (downloading_) downloading_->abort();
  // Quitting does not wait for the aborted download's end: its file goes now.
  if (!part_.isEmpty()) QFile::remove(part_);
}

QCoro::Task<> Updater::install() {
  QPointer<Updater> self(this);
  const QString version = latest();
  auto fail = [self](const QString& why) {
    if (self) self->busy.set(QString());
    flash(failedPrefix + why, 5);
  };
  if (!isUpdateAddress(packageUrl())) {
    fail(unsafeManifestText + packageUrl().toDisplayString());
    co_return;
  }
  if (folder_.isEmpty()) folder_ = makePrivateFolder(QStringLiteral("update"));
  if (folder_.isEmpty()) {
    fail(QStringLiteral("не вдалося створити тимчасову папку"));
    co_return;
  }
  const QString part = folder_ + QStringLiteral("/download.part");
  part_ = part;
  cancelled_ = false;
  const Result<QString> digest = co_await download(part);
  if (!self) co_return;
  part_.clear();
  if (!digest) {
    QFile::remove(part);
    if (cancelled_) {
      busy.set(QString());
      co_return;
    }
    fail(digest.error());
    co_return;
  }
  const QString package = folder_ + u'/' + packageName(version);
  QFile::remove(package);
  if (::rename(QFile::encodeName(part).constData(), QFile::encodeName(package).constData()) != 0) {
    fail(QString::fromLocal8Bit(std::strerror(errno)));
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

  DetachedRunSpec run;
  run.program = QStringLiteral("/bin/sh");
  run.arguments = {scriptPath()};
  run.workingDirectory = folder_;
  run.quiet = false;
  const Result<qint64> started = startDetached(run);
  if (!started) return Failure{QStringLiteral("не вдалося запустити /bin/sh")};
  const qint64 shell = *started;
  if (quit_ && quit_()) return true;
  // The quit was refused (the recording goes on): the script must not install
  // at some later quit, and the offer stays.
  ::kill(static_cast<pid_t>(shell), SIGTERM);
  qCDebug(lcUpdater) << "quit refused; the installation is called off";
  busy.set(QString());
  flash(recordingText, 4);
  return true;
}

}  // namespace nork
