#include <QCoro/QCoroTask>

#include "model/model.h"
#include "hub/hub_client.h"
#include "core/json_decode.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"

namespace nork {

namespace {

// The other stores keep an undecodable file aside before it is replaced; so do
// these, since losing the links would push every meeting to the hub again.
void writeStore(const QString& path, const QByteArray& bytes,
                const std::function<bool(const QByteArray&)>& decodes) {
  keepBroken(path, decodes);
  writeFileAtomic(path, bytes);
}

}  // namespace

void Model::markSynced(const QString& transcript, const SyncInfo& info) {
  synced.update([&](SyncMap& map) { map.insert(fileNameOf(transcript), info); });
  saveSynced();
}

void Model::saveSynced() {
  writeStore(globals().syncFile, encodeSyncMap(synced()),
             [](const QByteArray& b) { return decodeSyncMap(b).has_value(); });
}

void Model::savePushed() {
  writeStore(globals().pushedFile, encodePushed(pushed),
             [](const QByteArray& b) { return decodePushed(b).has_value(); });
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

}  // namespace nork
