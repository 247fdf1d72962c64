#include "clipboard/clip_store.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include "core/log.h"
#include "core/stored_files.h"

namespace nork {

namespace {

// A store the writer keeps under clipStoreBound always reads back.
constexpr qint64 clipStoreCap = qint64(512) << 20;

bool decodes(const QByteArray& bytes) {
  return decodeClipDB(bytes).has_value();
}

}  // namespace

ClipLoad loadClipStore(const QString& path) {
  const QFileInfo file(path);
  if (!file.exists() && !file.isSymLink()) return {};
  const Result<QByteArray> bytes = readFile(path, clipStoreCap);
  std::optional<ClipDB> db = bytes ? decodeCurrentClipDB(*bytes) : std::nullopt;
  if (!db) {
    // Kept aside before anything is written over it; when that cannot be
    // done, nothing is written this run.
    const Done kept = keepBroken(path, decodes, clipStoreCap);
    if (!kept)
      qCWarning(lcClip).noquote() << "clip.json stays as it is, the history is not saved:" << kept.error();
    return {ClipDB{}, true, !kept.ok()};
  }
  return {std::move(*db), false};
}

QStringList boundClipDB(ClipDB& db, qint64 bound) {
  QByteArray bytes = encodeClipDB(db);
  if (bytes.size() <= bound) return {};
  qint64 over = bytes.size() - bound;
  QStringList dropped;
  QList<ClipItem> kept;
  for (qsizetype i = db.items.size() - 1; i >= 0; --i) {
    const ClipItem& item = std::as_const(db.items)[i];
    if (over > 0 && !item.isProtected()) {
      // Its object and the comma before it.
      over -= QJsonDocument(item.toJson()).toJson(QJsonDocument::Compact).size() + 1;
      dropped.append(item.id);
    } else {
      kept.prepend(item);
    }
  }
  db.items = std::move(kept);
  return dropped;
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
  if (refused_) return;
  // The destructor waits for the pool, so the saver outlives every job.
  pool_.start([this, path = path_, db = std::exchange(pending_, ClipDB{})]() mutable {
    const QStringList dropped = boundClipDB(db, clipStoreBound);
    if (!dropped.isEmpty())
      qCInfo(lcClip) << "the history is over" << (clipStoreBound >> 20) << "MB; the oldest" << dropped.size()
                     << "entries are dropped";
    const QString root = QFileInfo(path).path();
    // A folder the user removed is made again, but not the data root under it:
    // a save that comes after the root went must not make a stray tree.
    if (!QFileInfo(QFileInfo(root).path()).isDir()) {
      qCWarning(lcClip) << "the data folder is gone; the history is not saved";
      return;
    }
    ignoreFailure(writeFileAtomic(path, encodeClipDB(db), root), lcClip, "write clip.json");
    // What the user copied is theirs alone; a rewrite keeps the mode.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QMetaObject::invokeMethod(
        this, [this, dropped] { Q_EMIT written(dropped); }, Qt::QueuedConnection);
  });
}

}  // namespace nork
