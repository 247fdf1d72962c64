#include "clipboard/clip_store.h"

#include <QFileInfo>

#include "clipboard/clip_log.h"
#include "core/stored_files.h"

namespace nork {

Q_LOGGING_CATEGORY(lcClip, "nork.clipboard", QtInfoMsg)

namespace {

// Far above what 5000 entries of 200,000 characters each can hold in practice.
constexpr qint64 clipStoreCap = qint64(1) << 30;

}  // namespace

ClipLoad loadClipStore(const QString& path) {
  const std::optional<QByteArray> bytes = readBytes(path, clipStoreCap);
  if (!bytes) return {};
  std::optional<ClipDB> db = decodeClipDB(*bytes);
  if (!db) {
    ignoreFailure(keepBroken(
                      path, [](const QByteArray& b) { return decodeClipDB(b).has_value(); }, clipStoreCap),
                  lcClip, "keep undecodable clip.json");
    return {ClipDB{}, true};
  }
  migrateClipDB(*db);
  return {std::move(*db), false};
}

ClipSaver::ClipSaver(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {
  pool_.setMaxThreadCount(1);
  timer_.setSingleShot(true);
  timer_.setInterval(500);
  connect(&timer_, &QTimer::timeout, this, &ClipSaver::startWrite);
}

ClipSaver::~ClipSaver() {
  pool_.waitForDone();
}

void ClipSaver::save(const ClipDB& db) {
  pending_ = db;
  timer_.start();  // a write not yet begun is called off by the restart
}

void ClipSaver::flush() {
  if (timer_.isActive()) {
    timer_.stop();
    startWrite();
  }
  pool_.waitForDone();
}

void ClipSaver::startWrite() {
  // The destructor waits for the pool, so the saver outlives every job.
  pool_.start([this, path = path_, db = std::exchange(pending_, ClipDB{})] {
    const QString root = QFileInfo(path).path();
    ignoreFailure(writeFileAtomic(path, encodeClipDB(db), root), lcClip, "write clip.json");
    QMetaObject::invokeMethod(this, &ClipSaver::written, Qt::QueuedConnection);
  });
}

}  // namespace nork
