#include "hub/hub_audio.h"

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <memory>

#include "core/globals.h"
#include "core/log.h"
#include "core/name_text.h"
#include "net/hub_auth.h"
#include "net/reply_body.h"
#include "net/thread_network.h"
#include "platform/private_folders.h"

namespace nork {

namespace {

constexpr int kMaxNameBytes = 255;
// What Qt may hold of the audio before it stops reading the socket.
constexpr qint64 kReadBuffer = 1 << 20;
const QString kPrefix = QStringLiteral("nork-heard-");

HubAudioLimits& limits() {
  static HubAudioLimits value;
  return value;
}

// Removed with its contents when the process ends.
std::unique_ptr<QTemporaryDir>& folder() {
  static std::unique_ptr<QTemporaryDir> dir;
  return dir;
}

// The hub's name as one file name component of at most `bytes` bytes.
QString safeComponent(const QString& name, int bytes) {
  const QString out = blankForFileName(name);
  QByteArray utf8 = out.toUtf8();
  if (utf8.size() <= bytes) return out;
  // Cut at a character boundary: continuation bytes are 10xxxxxx.
  qsizetype end = bytes;
  while (end > 0 && (quint8(utf8[end]) & 0xC0) == 0x80) --end;
  return QString::fromUtf8(utf8.left(end));
}

struct Download {
  std::unique_ptr<QTemporaryFile> file;
  bool tooLarge = false;
  bool writeFailed = false;
};

}  // namespace

void setHubAudioLimits(const HubAudioLimits& value) {
  limits() = value;
}

QString heardDir() {
  auto& dir = folder();
  if (!dir) {
    // One a crash left is removed at the next start.
    dir = std::make_unique<QTemporaryDir>(privateFolderTemplate(QStringLiteral("audio")));
    if (!dir->isValid()) {
      qCDebug(lcHub) << "no private folder for hub audio:" << dir->errorString();
      dir.reset();
      return {};
    }
    QFile::setPermissions(dir->path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  return dir->path();
}

QString heardFile(const QString& audioName) {
  const QString dir = heardDir();
  if (dir.isEmpty()) return {};
  return dir + QLatin1Char('/') + kPrefix + safeComponent(audioName, kMaxNameBytes - int(kPrefix.size()));
}

void clearHeard() {
  // Nothing was ever fetched when the folder was never made.
  if (!folder()) return;
  const QDir dir(folder()->path());
  const QStringList names =
      dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QString& name : names) {
    if (!name.startsWith(kPrefix)) continue;
    if (!QFile::remove(dir.filePath(name))) qCDebug(lcHub) << "heard file not removed";
  }
}

QCoro::Task<Result<QString>> fetchHubAudio(QString audioName) {
  Q_ASSERT(!QCoreApplication::instance() ||
           QThread::currentThread() == QCoreApplication::instance()->thread());
  const auto auth = hubAuth();
  if (!auth) co_return Failure{QStringLiteral("Увійдіть у Хаб")};

  QUrl url(globals().hubBase + QStringLiteral("nork_audio_get"));
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty() || (scheme != "http" && scheme != "https"))
    co_return Failure{QStringLiteral("Неправильна адреса Хабу")};
  if (!mayCarryAuth(url)) co_return Failure{insecureHubText()};
  // Encoded in full: a "+" left as it is reads as a blank on most servers, and
  // "&", "=" or "#" would cut the name.
  url.setQuery(QStringLiteral("name=") + QString::fromLatin1(QUrl::toPercentEncoding(audioName)),
               QUrl::StrictMode);
  if (!url.isValid()) co_return Failure{QStringLiteral("Неправильна адреса Хабу")};

  const QString dir = heardDir();
  if (dir.isEmpty()) co_return Failure{QStringLiteral("Немає куди зберегти запис із Хабу")};
  auto state = std::make_shared<Download>();
  state->file = std::make_unique<QTemporaryFile>(dir + QStringLiteral("/download-XXXXXX"));
  if (!state->file->open()) co_return Failure{QStringLiteral("Немає куди зберегти запис із Хабу")};

  QNetworkRequest request(url);
  const HubAudioLimits limit = limits();
  request.setTransferTimeout(limit.idleMs);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  // The header must not follow a redirect to some other host.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
  request.setRawHeader("Cookie", "ne=yxjuy");
  request.setRawHeader(auth->header.toLatin1(), auth->value.toUtf8());

  QNetworkReply* reply = threadNetwork().get(request);
  const QPointer<QNetworkReply> guard(reply);
  // Written as it comes, so the audio never sits whole in memory; Qt holds no
  // more than its read buffer and leaves the rest in the socket meanwhile.
  const auto drain = [reply, state, most = limit.maxBytes] {
    // An error page is not kept: the status says what went wrong.
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) {
      reply->abort();
      return;
    }
    while (!state->tooLarge && !state->writeFailed && reply->bytesAvailable() > 0) {
      const QByteArray piece = reply->read(kReadBuffer);
      if (piece.isEmpty()) break;
      if (state->file->size() + piece.size() > most) {
        state->tooLarge = true;
        reply->abort();
      } else if (state->file->write(piece) != piece.size()) {
        state->writeFailed = true;
        reply->abort();
      }
    }
  };
  QObject::connect(reply, &QNetworkReply::readyRead, reply, drain);
  // Before the await below hears that it finished: connected first.
  QObject::connect(reply, &QNetworkReply::finished, reply, drain);
  limitReadBuffer(reply, kReadBuffer);
  co_await reply;
  if (!guard) co_return Failure{QStringLiteral("Хаб не відповів вчасно")};
  reply->deleteLater();
  if (state->tooLarge) co_return Failure{QStringLiteral("Запис із Хабу завеликий")};
  if (state->writeFailed) co_return Failure{QStringLiteral("Не вдалося зберегти запис із Хабу")};
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid() || reply->error() != QNetworkReply::NoError) {
    if (status.isValid() && status.toInt() != 200) co_return Failure{QStringLiteral("Хаб не віддав запис")};
    co_return Failure{QStringLiteral("Немає звʼязку з Хабом")};
  }
  if (status.toInt() != 200) co_return Failure{QStringLiteral("Хаб не віддав запис")};
  if (!state->file->flush()) co_return Failure{QStringLiteral("Не вдалося зберегти запис із Хабу")};
  state->file->setAutoRemove(false);
  const QString path = state->file->fileName();
  state->file->close();
  co_return path;
}

}  // namespace nork
