#include <QCoro/QCoroTask>

#include "model/model.h"
#include "hub/hub_client.h"
#include "core/json_decode.h"
#include "core/meeting_id.h"
#include "core/stored_files.h"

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

}  // namespace nork
