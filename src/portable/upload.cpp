#include "portable/upload.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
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
#include "net/hub_auth.h"
#include "net/reply_body.h"
#include "net/thread_network.h"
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

// How a step of an entry ended. The hub may refuse (it answered, but not
// with what the step needs); the line may also simply not carry the request.
enum class Step { done, refused, lost };

// Streams the audio from disk; done only when the hub confirmed it: status
// 200 and the digest echoed back. A 500 that echoes the digest has not stored
// the file, so the local copy must stay.
QCoro::Task<Step> sendAudio(QString path, MeetingStem stem, QString sha, AuthHeader auth) {
  const QUrl url = audioUploadUrl(stem, sha, QFileInfo(path).suffix());
  if (!url.isValid() || url.host().isEmpty() || !mayCarryAuth(url)) co_return Step::refused;
  Result<std::unique_ptr<QFile>> opened = openRegular(path);
  if (!opened) {
    qCWarning(lcPortable).noquote() << "audio not sent:" << opened.error();
    co_return Step::lost;
  }
  QFile* file = opened->release();
  const QNetworkRequest request = portableRequest(url, "application/octet-stream", auth);
  QNetworkReply* reply = threadNetwork().post(request, file);
  file->setParent(reply);
  const DeleteLater guard{reply};
  // No limit on the whole upload: a long recording on a slow line must finish.
  const auto watch = watchTransfer(reply, portableLimits().audio, file->size());
  const auto received = ReplyBody::take(reply, kMaxReplyBytes);
  co_await reply;
  if (!guard.reply) co_return Step::lost;
  if (watch->idle || watch->late) {
    qCDebug(lcPortable) << "audio upload stopped:" << (watch->idle ? "nothing moved" : "no answer in time");
    co_return Step::lost;
  }
  if (received->tooLarge()) co_return Step::refused;
  const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
  if (!status.isValid()) co_return Step::lost;
  const QJsonDocument document = QJsonDocument::fromJson(received->bytes());
  const bool echoed = document.isObject() && document.object().value("sha").toString() == sha;
  if (echoed && status.toInt() == 200) co_return Step::done;
  qCDebug(lcPortable) << "audio not confirmed, status" << status.toInt();
  co_return Step::refused;
}

Step stepOf(const Result<QJsonObject>& call) {
  if (call) return Step::done;
  return call.error() == hubRefusedText() ? Step::refused : Step::lost;
}

// What the pool reads for one entry: the digest and the transcript's text.
struct EntryFiles {
  std::optional<QString> sha;
  std::optional<QString> transcript;
};

// Where an entry got to, and its line as the queue now holds it.
struct Delivery {
  Step step = Step::lost;
  QString line;
};

// Puts the hub meeting's id into the entry's line at once, so that whatever
// fails later, the next try sends to this meeting instead of making another.
QCoro::Task<QString> rememberMeeting(QString queue, QString line, UploadEntry entry) {
  const QString now = uploadLine(entry);
  QFuture<Done> rewriting = QtConcurrent::run([queue, line, now] {
    return rewriteList(queue, [&](QStringList lines) {
      for (QString& l : lines)
        if (l == line) l = now;
      return lines;
    });
  });
  const Done rewritten = co_await rewriting;
  ignoreFailure(rewritten, lcPortable(), "upload queue");
  co_return rewritten ? now : line;
}

// Record (once), audio (while it is here), transcript; the entry is done when
// all three are on the hub and the local audio is gone.
QCoro::Task<Delivery> deliver(QString queue, QString line, UploadEntry entry, AuthHeader auth) {
  Delivery out{Step::lost, line};
  const QString audio = globals().audioDir + u'/' + entry.audio;
  const bool hasAudio = QFileInfo::exists(audio);
  // Futures are named before they are awaited: a temporary in the awaited
  // expression is destroyed twice by the compiler in use.
  const MeetingStem stem = entry.stem;
  QFuture<EntryFiles> reading = QtConcurrent::run([audio, stem, hasAudio] {
    EntryFiles files;
    if (hasAudio)
      if (const Result<QString> sha = fileSha256(audio)) files.sha = *sha;
    files.transcript = readText(transcriptFor(stem));
    return files;
  });
  const EntryFiles files = co_await reading;
  if (hasAudio && !files.sha) co_return out;

  if (!entry.id) {
    // Named values only across the awaits: temporaries there trip the compiler.
    const QString recordAction = QString::fromLatin1("nork_record");
    const QJsonObject recordJson = recordBody(stem);
    const Result<QJsonObject> record = co_await Portable::call(recordAction, recordJson, auth);
    out.step = stepOf(record);
    if (!record) co_return out;
    const QJsonValue id = record->value(QLatin1String("id"));
    if (!id.isUndefined()) {
      entry.id = id;
      out.line = co_await rememberMeeting(queue, line, entry);
    }
  }

  if (hasAudio) {
    const QString sha = *files.sha;
    out.step = co_await sendAudio(audio, stem, sha, auth);
    if (out.step != Step::done) co_return out;
    // The hub holds the recording now; what is left is only its text.
    QFuture<bool> removing = QtConcurrent::run([audio] { return QFile::remove(audio); });
    const bool removed = co_await removing;
    if (!removed) {
      out.step = Step::lost;
      co_return out;
    }
  }

  if (entry.id && files.transcript) {
    QJsonObject body;
    body.insert(QLatin1String("id"), *entry.id);
    body.insert(QLatin1String("transcript"), *files.transcript);
    const QString meetingAction = QString::fromLatin1("nork_meeting");
    const Result<QJsonObject> sent = co_await Portable::call(meetingAction, body, auth);
    // Kept until the text is there too; tried again alone, into the same meeting.
    out.step = stepOf(sent);
    co_return out;
  }
  out.step = Step::done;
  co_return out;
}

// Entries the hub refused wait before their next try, longer each time.
struct Waiting {
  int refusals = 0;
  QDateTime last;  // the latest refusal
};

QHash<QString, Waiting>& waiting() {
  static QHash<QString, Waiting> entries;
  return entries;
}

std::chrono::milliseconds& retryBase() {
  static std::chrono::milliseconds base = uploadRetryStart;
  return base;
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
  const Result<std::unique_ptr<QFile>> file = openRegular(path);
  if (!file) return Failure{QStringLiteral("Не вдалося прочитати аудіо: ") + file.error()};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!hash.addData(file->get())) return Failure{QStringLiteral("Не вдалося прочитати аудіо")};
  return QString::fromLatin1(hash.result().toHex());
}

std::chrono::milliseconds uploadRetryDelay(int refusals, std::chrono::milliseconds first) {
  std::chrono::milliseconds delay = first;
  for (int i = 1; i < refusals && delay < uploadRetryMost; ++i) delay *= 2;
  return std::min(delay, uploadRetryMost);
}

void setUploadRetryStart(std::chrono::milliseconds first) {
  retryBase() = first;
}

std::optional<UploadEntry> parseUploadLine(const QString& line) {
  const QStringList fields = line.split(u'\t');
  if (fields.size() != 2 && fields.size() != 3) return std::nullopt;
  // Both names become paths: the audio's in the audio folder, the stem's in
  // the transcript folder.
  if (!isSafeName(fields[0]) || !isSafeName(fields[1])) return std::nullopt;
  UploadEntry entry{fields[0], fields[1], std::nullopt};
  if (fields.size() == 3) {
    // The id as the hub gave it, any JSON value.
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + fields[2].toUtf8() + "]");
    if (!wrapped.isArray() || wrapped.array().size() != 1) return std::nullopt;
    entry.id = wrapped.array().first();
  }
  return entry;
}

QString uploadLine(const UploadEntry& entry) {
  QString line = entry.audio + u'\t' + entry.stem;
  if (entry.id) {
    const QByteArray wrapped = QJsonDocument(QJsonArray{*entry.id}).toJson(QJsonDocument::Compact);
    line += u'\t' + QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
  }
  return line;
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
    const std::optional<UploadEntry> entry = parseUploadLine(line);
    if (!entry) {
      qCWarning(lcPortable) << "upload queue: a line that is not one audio and one meeting name was skipped";
      finished.insert(line);
      continue;
    }
    // An entry without its audio and without a hub meeting has nothing to send.
    if (!entry->id && !QFileInfo::exists(globals().audioDir + u'/' + entry->audio)) {
      finished.insert(line);
      continue;
    }
    const auto wait = waiting().constFind(entry->stem);
    if (wait != waiting().cend() && wait->last.msecsTo(QDateTime::currentDateTimeUtc()) <
                                        uploadRetryDelay(wait->refusals, retryBase()).count())
      continue;

    const AuthHeader header = *auth;
    const Delivery delivered = co_await deliver(queue, line, *entry, header);
    if (delivered.step == Step::done) {
      finished.insert(delivered.line);
      waiting().remove(entry->stem);
    } else if (delivered.step == Step::refused) {
      Waiting& w = waiting()[entry->stem];
      ++w.refusals;
      w.last = QDateTime::currentDateTimeUtc();
      qCDebug(lcPortable).noquote() << "the hub refused" << entry->stem << "- next try in"
                                    << uploadRetryDelay(w.refusals, retryBase()).count() << "ms";
    }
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
