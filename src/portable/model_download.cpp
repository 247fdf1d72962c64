#include "portable/model_download.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

#include "core/dialogs.h"
#include "core/file_moves.h"
#include "core/log.h"
#include "net/thread_network.h"
#include "portable/portable_paths.h"

namespace nork {

namespace {

// Qt keeps no more than this of the reply in memory; the rest waits in the socket.
constexpr qint64 kReadBuffer = 1 << 20;
constexpr int kIdleMs = 60000;

QString partPrefix(const QString& dest) {
  return QStringLiteral(".") + QFileInfo(dest).fileName() + QStringLiteral(".part-");
}

// Parts of downloads that a crash or a kill left behind: each may be as large
// as the model.
void removeStaleParts(const QString& dest) {
  const QDir dir = QFileInfo(dest).dir();
  const QStringList names =
      dir.entryList({partPrefix(dest) + "*"}, QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
  for (const QString& name : names) {
    if (!QFile::remove(dir.filePath(name))) qCDebug(lcPortable) << "stale model part not removed";
  }
}

// Off the UI thread: the file is flushed to disk before it takes the model's
// name, so a crash never leaves a short file there; the move never replaces.
bool settle(const QString& part, const QString& dest) {
  const QByteArray name = QFile::encodeName(part);
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  const bool flushed = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (flushed && renameNoReplace(part, dest).ok()) return true;
  qCDebug(lcPortable) << "model not moved into place";
  QFile::remove(part);
  return false;
}

}  // namespace

ModelSource modelSource() {
  ModelSource source{QUrl(QString::fromLatin1(modelURL)), QString::fromLatin1(modelSHA256), modelDest()};
  if (qEnvironmentVariableIsSet("NORK_TEST_MODEL_URL"))
    source.url = QUrl(qEnvironmentVariable("NORK_TEST_MODEL_URL"));
  if (qEnvironmentVariableIsSet("NORK_TEST_MODEL_SHA256"))
    source.sha256 = qEnvironmentVariable("NORK_TEST_MODEL_SHA256");
  return source;
}

QString modelProgressText(int percent) {
  return QStringLiteral("Перший запуск: модель розпізнавання ") + QString::number(percent) +
         QStringLiteral("%");
}

int progressStep(qint64 received, qint64 total, int lastAnnounced) {
  if (total <= 0 || received < 0 || received > total) return -1;
  const int percent = int(received * 100 / total);
  if (percent % 5 != 0 || percent == lastAnnounced) return -1;
  return percent;
}

std::chrono::milliseconds modelRetryDelay(int failures, std::chrono::milliseconds base) {
  const std::chrono::milliseconds most = std::chrono::hours(1);
  std::chrono::milliseconds delay = base;
  for (int i = 1; i < failures && delay < most; ++i) delay *= 2;
  return std::min(delay, most);
}

QString modelFailureText(const ModelFailure& why, std::chrono::milliseconds delay) {
  QString what;
  switch (why.kind) {
    case ModelFailure::noNetwork:
      what = QStringLiteral("Модель не завантажилась: немає звʼязку з %1").arg(why.where);
      break;
    case ModelFailure::refused:
      what = QStringLiteral("Модель не завантажилась: сервер відповів %1").arg(why.status);
      break;
    case ModelFailure::wrongFile:
      what = QStringLiteral("Модель не пройшла перевірку");
      break;
    case ModelFailure::notSaved:
      what = QStringLiteral("Модель не вдалося зберегти в %1").arg(why.where);
      break;
  }
  const qint64 minutes = (delay.count() + 59999) / 60000;
  if (minutes <= 1) return what + QStringLiteral(" — повторю за хвилину");
  return what + QStringLiteral(" — повторю за %1 хв").arg(minutes);
}

QString modelStateText(bool downloading, int percent, const QString& failure, const ModelSource& source) {
  QStringList lines;
  if (downloading)
    lines << (percent >= 0 ? QStringLiteral("Модель розпізнавання завантажується: %1%").arg(percent)
                           : QStringLiteral("Модель розпізнавання завантажується"));
  else if (!failure.isEmpty())
    lines << failure;
  lines << QStringLiteral(
               "Без інтернету: завантажте модель на іншому компʼютері з %1, перевірте її SHA-256 %2 "
               "і покладіть у %3")
               .arg(source.url.toString(QUrl::FullyEncoded), source.sha256, source.dest);
  return lines.join(u'\n');
}

ModelDownload::ModelDownload(ModelSource source, QObject* parent)
    : QObject(parent), source_(std::move(source)) {}

ModelDownload::~ModelDownload() {
  if (reply_) {
    reply_->disconnect(this);
    reply_->abort();
    reply_->deleteLater();
  }
}

void ModelDownload::start() {
  const QString folder = QFileInfo(source_.dest).path();
  if (!QDir().mkpath(folder)) return fail(ModelFailure::notSaved);
  removeStaleParts(source_.dest);
  // Beside the model's place, so the final move is one rename on one disk.
  file_ = std::make_unique<QTemporaryFile>(folder + "/" + partPrefix(source_.dest) + "XXXXXX");
  if (!file_->open()) return fail(ModelFailure::notSaved);

  QNetworkRequest request(source_.url);
  request.setTransferTimeout(kIdleMs);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // The model's host hands the file on to its storage host; never from https down to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  // HTTP/1.1, where the read buffer below holds back the socket.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  reply_ = threadNetwork().get(request);
  reply_->setReadBufferSize(kReadBuffer);
  connect(reply_, &QNetworkReply::readyRead, this, &ModelDownload::drain);
  connect(reply_, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
    if (failed_ || ended_) return;
    const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() / 100 != 2) return;  // an error page is no progress
    const int step = progressStep(received, total, announced_);
    if (step < 0) return;
    announced_ = step;
    Q_EMIT progress(step);
  });
  connect(reply_, &QNetworkReply::finished, this, &ModelDownload::done);
}

void ModelDownload::drain() {
  if (!reply_) return;
  const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  const bool wanted = !failed_ && (!status.isValid() || status.toInt() / 100 == 2);
  while (reply_->bytesAvailable() > 0) {
    const QByteArray chunk = reply_->read(kReadBuffer);
    if (chunk.isEmpty()) break;
    if (!wanted) continue;  // an error page goes nowhere
    received_ += chunk.size();
    if (received_ > maxModelBytes) {
      failed_ = true;
      failure_.kind = ModelFailure::wrongFile;
      reply_->abort();
      return;
    }
    hash_.addData(chunk);
    if (file_->write(chunk) != chunk.size()) {
      failed_ = true;  // a full disk, most likely
      failure_.kind = ModelFailure::notSaved;
      reply_->abort();
      return;
    }
  }
}

void ModelDownload::done() {
  if (ended_ || !reply_) return;
  drain();
  QNetworkReply* reply = reply_;
  const bool transferred = reply->error() == QNetworkReply::NoError;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  reply->disconnect(this);
  reply->deleteLater();
  reply_ = nullptr;
  if (failed_) return fail(failure_.kind);
  if (!transferred) {
    // An answer that is not the file is the server's; no answer at all, or
    // one cut short, is the network's.
    if (status.isValid() && status.toInt() / 100 != 2) {
      failure_.status = status.toInt();
      return fail(ModelFailure::refused);
    }
    return fail(ModelFailure::noNetwork);
  }
  if (QString::fromLatin1(hash_.result().toHex()) != source_.sha256) return fail(ModelFailure::wrongFile);
  if (!file_->flush()) return fail(ModelFailure::notSaved);

  const QString part = file_->fileName();
  file_->setAutoRemove(false);
  file_->close();
  file_.reset();
  ended_ = true;
  auto* watcher = new QFutureWatcher<bool>(this);
  connect(watcher, &QFutureWatcher<bool>::finished, this, [this, watcher] {
    watcher->deleteLater();
    const bool placed = watcher->result();
    if (!placed) {
      failure_.kind = ModelFailure::notSaved;
      failure_.where = QFileInfo(source_.dest).path();
    }
    Q_EMIT finished(placed);
  });
  watcher->setFuture(QtConcurrent::run(settle, part, source_.dest));
}

void ModelDownload::fail(ModelFailure::Kind kind) {
  if (ended_) return;
  ended_ = true;
  failure_.kind = kind;
  if (kind == ModelFailure::noNetwork) failure_.where = source_.url.host();
  if (kind == ModelFailure::notSaved) failure_.where = QFileInfo(source_.dest).path();
  qCDebug(lcPortable) << "model download failed:" << int(kind) << failure_.status;
  file_.reset();  // the part goes with it
  // Always after start() has returned, so the caller sees one order of events.
  QTimer::singleShot(0, this, [this] { Q_EMIT finished(false); });
}

}  // namespace nork
