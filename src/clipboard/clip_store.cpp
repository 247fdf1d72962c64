#include "clipboard/clip_store.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <climits>
#include <optional>

#include "core/async.h"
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

namespace {

// What the file's bytes give, read a run at a time.
ClipReading readStore(const QString& path, const std::atomic<bool>* stop, qint64 bound) {
  constexpr qint64 run = qint64(4) << 20;
  const auto stopped = [stop] { return stop && stop->load(std::memory_order_relaxed); };
  const Result<std::unique_ptr<QFile>> opened = openRegular(path);
  if (!opened) {
    qCWarning(lcClip).noquote() << opened.error();
    return {ClipReading::undecodable};
  }
  QFile& file = **opened;
  if (file.size() > clipStoreCap) return {ClipReading::undecodable};
  ClipReader reader(true, bound, stop);
  QByteArray buffer(run, Qt::Uninitialized);
  qint64 total = 0;
  for (;;) {
    if (stopped()) return {ClipReading::stopped};
    const qint64 got = file.read(buffer.data(), run);
    if (got < 0) return {ClipReading::undecodable};
    if (got == 0) break;
    total += got;
    // It may grow while it is read: the cap holds for what is read.
    if (total > clipStoreCap) return {ClipReading::undecodable};
    reader.feed(QByteArrayView(buffer.constData(), got));
  }
  ClipReading read = reader.finish();
  if (read.state != ClipReading::unsure) return read;
  const Result<QByteArray> bytes = readFile(path, clipStoreCap);
  if (!bytes) return {ClipReading::undecodable};
  if (stopped()) return {ClipReading::stopped};
  return readClipWhole(*bytes, true, bound);
}

}  // namespace

ClipLoad loadClipStore(const QString& path, const std::atomic<bool>* stop, qint64 bound) {
  const QFileInfo file(path);
  if (!file.exists() && !file.isSymLink()) return {};
  ClipReading read = readStore(path, stop, bound);
  if (read.state == ClipReading::stopped) return {.stopped = true};
  if (read.state != ClipReading::decoded) {
    // Kept aside before anything is written over it; when that cannot be
    // done, nothing is written this run.
    const Done kept = keepBroken(path, decodes, clipStoreCap);
    if (!kept)
      qCWarning(lcClip).noquote() << "clip.json stays as it is, the history is not saved:" << kept.error();
    return {ClipDB{}, true, !kept.ok()};
  }
  ClipLoad out{std::move(read.db)};
  out.dropped = read.dropped;
  if (!read.exact) {
    // A rewrite would lose what the reading left out (the first of two
    // lists, keys it does not know): the file as it is goes aside first.
    out.inexact = true;
    const Done kept = keepBroken(
        path, [](const QByteArray&) { return false; }, clipStoreCap);
    out.unsaved = !kept.ok();
    if (!kept)
      qCWarning(lcClip).noquote() << "clip.json stays as it is, the history is not saved:" << kept.error();
  }
  return out;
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

void ClipSaver::flush(QDeadlineTimer deadline) {
  if (timer_.isActive()) {
    timer_.stop();
    startWrite();
  }
  pool_.waitForDone(int(std::min<qint64>(deadline.remainingTime(), INT_MAX)));
}

void ClipSaver::startWrite() {
  if (refused_) return;
  // On the saver's own pool of one thread, so the writes land in order; what
  // became of each comes back on this thread.
  struct Written {
    QStringList dropped;
    bool saved = false;
  };
  auto write = [path = path_, bound = bound_,
                db = std::exchange(pending_, ClipDB{})]() mutable -> std::optional<Written> {
    QStringList dropped;
    const QByteArray bytes = encodeBoundedClipDB(db, bound, dropped);
    const QString root = QFileInfo(path).path();
    // A folder the user removed is made again, but not the data root under it:
    // a save that comes after the root went must not make a stray tree.
    if (!QFileInfo(QFileInfo(root).path()).isDir()) {
      qCWarning(lcClip) << "the data folder is gone; the history is not saved";
      return std::nullopt;
    }
    // A failed write (a full disk) leaves the file before it as it was; the
    // next save writes the whole history again.
    const Done saved = writeFileAtomic(path, bytes, root);
    if (!saved) qCWarning(lcClip).noquote() << "the history is not saved:" << saved.error();
    // What the user copied is theirs alone; a rewrite keeps the mode.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return Written{dropped, saved.ok()};
  };
  onResultReady(asyncRun(&pool_, std::move(write)), this, [this](const std::optional<Written>& done) {
    if (done) Q_EMIT written(done->dropped, done->saved);
  });
}

}  // namespace nork
