#include "portable/upload.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "core/globals.h"
#include "core/log.h"
#include "core/stored_files.h"
#include "portable/hub_auth.h"
#include "portable/list_files.h"
#include "portable/portable.h"
#include "portable/portable_call.h"

namespace nork {

namespace {

constexpr qint64 kMaxReplyBytes = 1 << 20;

QString doneFile() {
  return globals().dataRoot + QStringLiteral("/done.tsv");
}

struct DeleteLater {
  QPointer<QNetworkReply> reply;
  ~DeleteLater() {
    if (reply) reply->deleteLater();
  }
};

// Streams the audio from disk and says whether the hub confirmed it: status
// 200 and the digest echoed back. A 500 that echoes the digest has not stored
// the file, so the local copy must stay.
QCoro::Task<bool> sendAudio(QString path, MeetingStem stem, QString sha, AuthHeader auth) {
  const QUrl url = audioUploadUrl(stem, sha, QFileInfo(path).suffix());
  if (!url.isValid() || url.host().isEmpty() || !mayCarryAuth(url)) co_return false;
  auto* file = new QFile(path);
  if (!file->open(QIODevice::ReadOnly)) {
    delete file;
    co_return false;
  }
  const QNetworkRequest request = portableRequest(url, "application/octet-stream", auth);
  QNetworkReply* reply = portableNetwork().post(request, file);
  file->setParent(reply);
  const DeleteLater guard{reply};
  auto tooLarge = std::make_shared<bool>(false);
  // No limit on the whole upload: a long recording on a slow line must finish.
  watchTransfer(reply, portableLimits().audio, file->size());
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [reply, tooLarge](qint64 got, qint64 total) {
                     if (got <= kMaxReplyBytes && total <= kMaxReplyBytes) return;
                     *tooLarge = true;
                     reply->abort();
                   });
  co_await reply;
  if (!guard.reply || *tooLarge) co_return false;
  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
  const bool echoed = document.isObject() && document.object().value("sha").toString() == sha;
  if (!echoed || status != 200) qCDebug(lcPortable) << "audio not confirmed, status" << status;
  co_return echoed&& status == 200;
}

// What the pool reads for one entry: the digest and the transcript's text.
struct EntryFiles {
  std::optional<QString> sha;
  std::optional<QString> transcript;
};

// True when the entry is done and leaves the queue.
QCoro::Task<bool> deliver(QString audio, MeetingStem stem, AuthHeader auth) {
  // Futures are named before they are awaited: a temporary in the awaited
  // expression is destroyed twice by the compiler in use.
  QFuture<EntryFiles> reading = QtConcurrent::run([audio, stem] {
    EntryFiles out;
    if (const Result<QString> sha = fileSha256(audio)) out.sha = *sha;
    out.transcript = readText(transcriptFor(stem));
    return out;
  });
  const EntryFiles files = co_await reading;
  if (!files.sha) co_return false;

  // Named values only across the awaits: temporaries there trip the compiler.
  const QString recordAction = QString::fromLatin1("nork_record");
  const QJsonObject recordJson = recordBody(stem);
  const Result<QJsonObject> record = co_await Portable::call(recordAction, recordJson, auth);
  if (!record) co_return false;
  const QString sha = *files.sha;
  const bool confirmed = co_await sendAudio(audio, stem, sha, auth);
  if (!confirmed) co_return false;

  const QJsonValue id = record->value(QLatin1String("id"));
  if (!id.isUndefined() && files.transcript) {
    QJsonObject body;
    body.insert(QLatin1String("id"), id);
    body.insert(QLatin1String("transcript"), *files.transcript);
    const QString meetingAction = QString::fromLatin1("nork_meeting");
    const Result<QJsonObject> sent = co_await Portable::call(meetingAction, body, auth);
    // The audio stays until the transcript is there too, so the entry is
    // tried again whole rather than leaving the hub without its text.
    if (!sent) co_return false;
  }
  QFuture<bool> removing = QtConcurrent::run([audio] { return QFile::remove(audio); });
  const bool removed = co_await removing;
  co_return removed;
}

}  // namespace

QJsonObject recordBody(const MeetingStem& stem) {
  const QStringList words = stem.split(u' ');
  const QString from = words.size() > 1 ? QString(words.at(1)).replace(u'-', u':') : QString();
  return QJsonObject{{"key", stem}, {"day", words.value(0)}, {"t_from", from}};
}

QUrl audioUploadUrl(const MeetingStem& stem, const QString& sha, const QString& ext) {
  QUrl url(globals().hubBase + QStringLiteral("nork_audio"));
  // Encoded by hand: a "+" or "&" in a topic must reach the hub as itself.
  const QByteArray query = "key=" + QUrl::toPercentEncoding(stem) + "&sha=" + sha.toLatin1() +
                           "&ext=" + QUrl::toPercentEncoding(ext);
  url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
  return url;
}

Result<QString> fileSha256(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return Failure{QStringLiteral("Не вдалося прочитати аудіо")};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(&file)) return Failure{QStringLiteral("Не вдалося прочитати аудіо")};
  return QString::fromLatin1(hash.result().toHex());
}

QCoro::Task<> Portable::upload() {
  const QString queue = doneFile();
  QFuture<QStringList> reading = QtConcurrent::run([queue] { return listLines(queue); });
  const QStringList lines = co_await reading;
  if (lines.isEmpty()) co_return;
  const std::optional<AuthHeader> auth = hubAuth();
  if (!auth) co_return;

  QSet<QString> finished;
  for (const QString& line : lines) {
    const QStringList fields = line.split(u'\t');
    if (fields.size() != 2 || !isSafeName(fields[0])) {
      finished.insert(line);
      continue;
    }
    const QString audio = globals().audioDir + u'/' + fields[0];
    if (!QFileInfo::exists(audio)) {
      finished.insert(line);
      continue;
    }
    const MeetingStem stem = fields[1];
    const AuthHeader header = *auth;
    const bool delivered = co_await deliver(audio, stem, header);
    if (delivered) finished.insert(line);
  }
  // Lines added while the pass ran are kept as they are.
  QFuture<void> rewriting = QtConcurrent::run([queue, finished] {
    ignoreFailure(rewriteList(queue,
                              [&](QStringList now) {
                                now.removeIf([&](const QString& l) { return finished.contains(l); });
                                return now;
                              }),
                  lcPortable(), "upload queue");
  });
  co_await rewriting;
}

}  // namespace nork
