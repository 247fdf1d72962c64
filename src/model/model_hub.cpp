#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include "core/json_decode.h"
#include "core/log.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"
#include "hub/hub_audio.h"
#include "hub/hub_client.h"
#include "hub/hub_records.h"
#include "hub/meeting_sync.h"
#include "library/pending_audio.h"
#include "library/titles.h"
#include "model/model.h"

namespace nork {

namespace {

// An undecodable store is kept aside before it is replaced: losing the links
// would push every meeting to the hub again.
Done writeStore(const QString& path, const QByteArray& bytes,
                const std::function<bool(const QByteArray&)>& decodes) {
  return saveStore(path, bytes, globals().dataRoot, storeCap::sync, decodes);
}

}  // namespace

void Model::markSynced(const QString& transcript, const SyncInfo& info) {
  synced.update([&](SyncMap& map) { map.insert(fileNameOf(transcript), info); });
  saveSynced();
}

void Model::saveSynced() {
  reportSave(writeStore(globals().syncFile, encodeSyncMap(synced()),
                        [](const QByteArray& b) { return decodeSyncMap(b).has_value(); }));
}

void Model::savePushed() {
  reportSave(writeStore(globals().pushedFile, encodePushed(pushed),
                        [](const QByteArray& b) { return decodePushed(b).has_value(); }));
}

QCoro::Task<void> Model::pingHub() {
  QPointer<Model> self(this);
  bool online = true;
  try {
    co_await hub(QStringLiteral("nork_meta"));
  } catch (const HubError&) {
    online = false;
  }
  if (!self) co_return;
  hubOnline.set(online);
  if (online) hubSeen.set(QDateTime::currentDateTime());
}

namespace {

// Pushes running now, by transcript: the cycle and the filing sheet may both
// start one, and two first pushes at once would create two hub meetings.
QSet<QString>& pushesNow() {
  static QSet<QString> running;
  return running;
}

struct PushClaim {
  QString transcript;
  ~PushClaim() { pushesNow().remove(transcript); }
};

}  // namespace

QCoro::Task<void> Model::pushMeeting(TranscriptPath transcript) {
  QPointer<Model> self(this);
  const TranscriptName name = fileNameOf(transcript);
  const MeetingStem stem = stemOf(transcript);
  if (!isSafeName(stem) || pushesNow().contains(transcript)) co_return;
  // Only the failure text: the hub gets the meeting once it has been recognised.
  if (recognitionFailed(transcript)) co_return;
  pushesNow().insert(transcript);
  const PushClaim claim{transcript};

  const std::optional<SyncInfo> link =
      synced().contains(name) ? std::optional<SyncInfo>(synced().value(name)) : std::nullopt;
  qint64 id = 0;
  if (link) {
    id = link->id;
  } else {
    const RecordBody record{stem, stem.left(10), stem.mid(11, 5).replace('-', ':'), this->name(transcript),
                            meetKind(transcript)};
    const QString action = QStringLiteral("nork_record");
    const QJsonObject body = record.toJson();
    QByteArray reply;
    try {
      reply = co_await hub(action, body);
    } catch (const HubError& e) {
      qCDebug(lcHub) << "push: no hub meeting made:" << e.text();
      co_return;
    }
    if (!self) co_return;
    const std::optional<HubId> made = HubId::decode(reply);
    if (!made) {
      qCDebug(lcHub) << "push: the hub gave no meeting id";
      co_return;
    }
    id = made->id;
    // Linked at once, as not pushed yet: when a later step fails, the next
    // push sends to this meeting instead of making another one.
    markSynced(transcript, SyncInfo{id, this->name(transcript), stem.left(10), unpushedAt(), {}, {}, {}});
  }

  MeetingPush push;
  push.id = id;
  push.title = this->name(transcript);
  push.kind = meetKind(transcript);
  for (const MeetItem& item : itemsOf(transcript)) {
    if (item.hubRow) push.task_row.append(*item.hubRow);
  }
  // The texts may be long: read off the main thread.
  QFuture<QMap<QString, QString>> reading = QtConcurrent::run([transcript] { return sentTexts(transcript); });
  push.texts = co_await reading;
  if (!self) co_return;

  const QString action = QStringLiteral("nork_meeting");
  const QJsonObject body = push.toJson();
  QByteArray reply;
  try {
    reply = co_await hub(action, body);
  } catch (const HubError& e) {
    qCDebug(lcHub) << "push: texts not sent:" << e.text();
    co_return;
  }
  if (!self) co_return;
  const std::optional<HubMeeting> meeting = HubMeeting::fromReply(reply);
  if (!meeting) {
    qCDebug(lcHub) << "push: the hub's reply holds no meeting";
    co_return;
  }

  QMap<QString, QString> echo = meeting->texts;
  if (meeting->title) echo.insert(QStringLiteral("title"), *meeting->title);
  pushed.insert(stem, echo);
  savePushed();

  markSynced(transcript, SyncInfo{id, meeting->title.value_or(this->name(transcript)),
                                  meeting->day.value_or(QString()), QDateTime::currentDateTimeUtc(),
                                  meeting->kind, meeting->updated, link ? link->audio : std::nullopt});
}

QCoro::Task<void> Model::pullMeeting(Meeting meeting, TranscriptName name) {
  QPointer<Model> self(this);
  // The name comes from fileFor; anything else never becomes a path.
  if (!isSafeName(name) || !isSafeName(stemOf(name))) co_return;
  const QString action = QStringLiteral("nork_meeting_get");
  const QJsonObject body = HubId{meeting.id}.toJson();
  QByteArray reply;
  try {
    reply = co_await hub(action, body);
  } catch (const HubError& e) {
    qCDebug(lcHub) << "pull: nothing fetched:" << e.text();
    co_return;
  }
  if (!self) co_return;
  const std::optional<HubMeeting> got = HubMeeting::fromReply(reply);
  if (!got) {
    qCDebug(lcHub) << "pull: the hub's reply holds no meeting";
    co_return;
  }
  const HubMeeting record = *got;

  const TranscriptPath url = globals().folder + QLatin1Char('/') + name;
  const MeetingStem stem = stemOf(name);
  const QMap<QString, QString> echo = pushed.value(stem);
  // Several files read, compared and written: off the main thread.
  QFuture<void> writing = QtConcurrent::run([url, record, echo] {
    QDir().mkpath(globals().folder);
    takeHubTexts(url, record, echo);
  });
  co_await writing;
  if (!self) co_return;

  const QString hubTitle = record.title.value_or(QString());
  const auto echoed = echo.constFind(QStringLiteral("title"));
  const auto local = titles().constFind(name);
  if (!hubTitle.isEmpty() && (echoed == echo.cend() || *echoed != hubTitle) &&
      (local == titles().cend() || *local != hubTitle)) {
    titles.update([&](TextMap& map) { map.insert(name, fitTitle(hubTitle)); });
    ignoreFailure(
        saveStore(globals().titlesFile, encodeTitles(titles()), globals().dataRoot, storeCap::titles,
                  [](const QByteArray& bytes) {
                    const auto root = parseJson(bytes);
                    return root && asTextMap(*root).has_value();
                  }),
        lcHub(), "titles not saved");
  }

  // A pull does not stand for the push that never got through: the meeting
  // keeps counting as changed until its texts are on the hub.
  const auto link = synced().constFind(name);
  const bool unpushed = link != synced().cend() && link->id == meeting.id && neverPushed(*link);
  // The next cycle holds the link against the listing: where the record left
  // out a stamp the listing has, or has one the listing leaves out, the
  // listing's is what was pulled, or the meeting would be pulled every cycle.
  const auto pulled = [](const std::optional<QString>& got, const std::optional<QString>& listed) {
    return got.has_value() == listed.has_value() ? got : listed;
  };
  markSynced(url, SyncInfo{meeting.id, hubTitle, meeting.day,
                           unpushed ? unpushedAt() : QDateTime::currentDateTimeUtc(), record.kind,
                           pulled(record.updated, meeting.updated), pulled(record.audio, meeting.audio)});
  tick.set(tick() + 1);
}

TranscriptName Model::fileFor(const Meeting& meeting) const {
  return fileForMeeting(meeting, synced(), globals().folder);
}

QString Model::heardFile(const QString& audioName) {
  return nork::heardFile(audioName);
}

void Model::clearHeard() {
  nork::clearHeard();
}

QCoro::Task<void> Model::listen(TranscriptPath transcript) {
  QPointer<Model> self(this);
  heard.set(std::nullopt);
  if (!globals().isKalyn) co_return;
  if (!audioFiles(transcript).isEmpty()) co_return;
  const auto link = synced().constFind(fileNameOf(transcript));
  if (link == synced().cend() || !link->audio || link->audio->isEmpty()) co_return;
  const QString audioName = *link->audio;

  const Result<QString> fetched = co_await fetchHubAudio(audioName);
  if (!fetched) {
    qCDebug(lcHub) << "listen: no audio:" << fetched.error();
    co_return;
  }
  const QString dest = nork::heardFile(audioName);
  nork::clearHeard();
  // A file that is not in place is never reported as loaded.
  if (dest.isEmpty() || !QFile::rename(*fetched, dest)) {
    qCDebug(lcHub) << "listen: the fetched audio could not be put in place";
    QFile::remove(*fetched);
    co_return;
  }
  if (!self || self->selected() != transcript) co_return;
  if (loadPlayer) loadPlayer(dest);
  heard.set(dest);
}

}  // namespace nork
