#include "clipboard/clip.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <algorithm>

#include "core/async.h"
#include "core/log.h"
#include "core/settings.h"
#include "hotkeys/hotkey_registry.h"

namespace nork {

namespace {

const Setting<bool> clipPaused{"clipPaused"};

bool sameContent(const ClipItem& a, const ClipItem& b) {
  return a.kind == b.kind && a.text == b.text && a.image == b.image && a.files == b.files;
}

// Puts the entry at the front, in place of an equal older one whose marks it takes.
void putFirst(ClipDB& d, ClipItem item) {
  const auto old =
      std::find_if(d.items.begin(), d.items.end(), [&](const ClipItem& i) { return sameContent(i, item); });
  if (old != d.items.end()) {
    item.id = old->id;
    item.pinned = old->pinned;
    item.folders = old->folders;
    item.tags = old->tags;
    item.uses = old->uses;
    d.items.erase(old);
  }
  d.items.prepend(std::move(item));
}

}  // namespace

Clip::Clip(ClipboardSource& source, QString dir, QObject* parent)
    : QObject(parent),
      source_(source),
      dir_(std::move(dir)),
      lastCount_(source.changeCount()),
      saver_(dir_ + QStringLiteral("/clip.json")) {
  paused.set(clipPaused.value());
  paused.setFollowUp([this](const bool&) { clipPaused.set(paused()); });
  keepDays.set(readClipKeepDays());
  keepDays.setFollowUp([this](const ClipKeepDays&) {
    storeClipKeepDays(keepDays());
    trim();
    save();
  });
  const auto firstCard = [this](const auto&) { sel.set(0); };
  query.setFollowUp(firstCard);
  filter.setFollowUp(firstCard);
  kinds.setFollowUp(firstCard);
  app.setFollowUp(firstCard);
  // In KiB: a few dozen cards' pictures, whatever their size.
  thumbs.setMaxCost(128 << 10);
  pictureJobs_.setMaxThreadCount(2);
  iconJobs_.setMaxThreadCount(1);
}

Clip::~Clip() {
  stopLoad_->store(true);
  // Pictures not yet begun are not wanted any more.
  pictureJobs_.clear();
  iconJobs_.clear();
}

void Clip::flush() {
  saver_.flush();
}

void Clip::finish(QDeadlineTimer deadline) {
  // A reading under way is not waited for; a change made just before quitting
  // is not lost with the pending write, unless the write outlasts the quit.
  stopLoad_->store(true);
  saver_.flush(deadline);
}

void Clip::start() {
  // One history per process: a second launch in the same process (tests do)
  // must not start a second poll over a folder that may be gone.
  if (timer_) return;
  // The history holds what the user copied, passwords they missed among it;
  // a link in the folder's place leads to a folder that is not ours to change.
  if (QDir().mkpath(imgDir()) && !QFileInfo(dir_).isSymLink())
    for (const QString& folder : {dir_, imgDir()})
      if (!QFileInfo(folder).isSymLink())
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  icons.setMaxCost(100);
  timer_ = new QTimer(this);
  timer_->setInterval(500);
  connect(timer_, &QTimer::timeout, this, &Clip::poll);
  // A write the disk refused leaves the history in memory as it was.
  connect(&saver_, &ClipSaver::written, this, [this](const QStringList& dropped, bool saved) {
    if (saved) dropOutOfBound(dropped);
  });
  // A large history takes a while to read: never on the main thread, and
  // the watcher runs meanwhile.
  const auto loading = asyncRun([path = dir_ + QStringLiteral("/clip.json"), stop = stopLoad_,
                                 bound = storeBound_] { return loadClipStore(path, stop.get(), bound); });
  onResultReady(loading, this, [this](const ClipLoad& loaded) {
    if (!loaded.stopped) applyLoad(loaded);
  });
  timer_->start();
  // A refusal is the registry's to tell; the history works without its key.
  HotKeys::registerSlot(QStringLiteral("clip"));
}

void Clip::applyLoad(ClipLoad loaded) {
  keepPictures_ = loaded.broken || loaded.inexact;
  if (loaded.unsaved) saver_.refuse();
  // What was copied, or made, while the file was read joins what it held.
  ClipDB merged = std::move(loaded.db);
  const ClipDB meanwhile = db();
  for (auto it = meanwhile.items.crbegin(); it != meanwhile.items.crend(); ++it) putFirst(merged, *it);
  for (const ClipFolder& folder : meanwhile.folders)
    if (std::none_of(merged.folders.cbegin(), merged.folders.cend(),
                     [&](const ClipFolder& f) { return f.id == folder.id; }))
      merged.folders.append(folder);
  for (const ClipTag& tag : meanwhile.tags)
    if (std::none_of(merged.tags.cbegin(), merged.tags.cend(),
                     [&](const ClipTag& t) { return t.id == tag.id; }))
      merged.tags.append(tag);
  db.set(std::move(merged));
  loaded_ = true;
  tellDropped(loaded.dropped);
  trim();
  save();
  auto* hourly = new QTimer(this);
  hourly->setInterval(3600 * 1000);
  connect(hourly, &QTimer::timeout, this, [this] {
    trim();
    save();
  });
  hourly->start();
  Q_EMIT historyLoaded();
}

void Clip::tellDropped(qsizetype count) {
  if (count <= 0) return;
  qCInfo(lcClip) << "the history is over" << storeBound_ << "bytes; the oldest" << count
                 << "entries are dropped";
  note.set(QStringLiteral("Історія понад %1 МБ — вилучено найстаріших записів: %2")
               .arg(QLocale::c().toString(double(storeBound_) / (1 << 20), 'g', 3))
               .arg(count));
}

void Clip::dropOutOfBound(const QStringList& ids) {
  if (ids.isEmpty()) return;
  const QSet<QString> gone(ids.begin(), ids.end());
  ClipDB next = db();
  const qsizetype before = next.items.size();
  next.items.removeIf([&](const ClipItem& i) { return gone.contains(i.id) && !i.isProtected(); });
  if (next.items.size() != before) db.set(std::move(next));
  tellDropped(ids.size());
}

void Clip::poll() {
  const quint64 count = source_.changeCount();
  if (count == lastCount_) return;
  lastCount_ = count;
  if (paused()) return;
  const FrontApp front = source_.frontApp();
  if (clipIsPasswordManager(front)) {
    qCDebug(lcClip) << "a copy from a password manager is not recorded";
    return;
  }
  QPointer<Clip> self(this);
  source_.read([self, front, imgDir = imgDir(), pending = pending_](ClipboardReading& reading) {
    std::optional<ClipItem> item = captureClip(reading, front, imgDir, *pending);
    if (!item) return;
    // The user has this copy again should its program quit before the next one.
    reading.keepIfOwnerGoes();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, pending, item = std::move(*item)] {
          if (self) self->add(item);
          if (item.image) pending->remove(*item.image);
        },
        Qt::QueuedConnection);
  });
}

void Clip::add(ClipItem item) {
  db.update([&](ClipDB& d) { putFirst(d, std::move(item)); });
  trim();
  save();
}

void Clip::trim() {
  // Until the history is read, there is nothing to trim and no way to know
  // which pictures it names.
  if (loading()) return;
  const QDateTime now = QDateTime::currentDateTimeUtc();
  ClipDB next = db();
  const qsizetype before = next.items.size();
  trimClips(next.items, keepDays(), now, keep);
  if (next.items.size() != before) db.set(std::move(next));
  if (keepPictures_) return;
  QSet<QString> named;
  for (const ClipItem& item : db().items)
    if (item.image) named.insert(*item.image);
  const auto remove = [this](const QString& path) { return pending_->removeUnlessPending(path); };
  for (const QString& gone : sweepClipImages(imgDir(), named, remove)) thumbs.remove(gone);
}

void Clip::save() {
  if (loading()) return;
  saver_.save(db());
}

}  // namespace nork
