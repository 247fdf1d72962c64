#pragma once

// The clipboard manager's controller: the history and its store, the watcher
// that turns every new copy into an entry, and retention.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "clipboard/clip_capture.h"
#include "clipboard/clip_kinds.h"
#include "clipboard/clip_records.h"
#include "clipboard/clip_retention.h"
#include "clipboard/clip_store.h"
#include "core/published.h"
#include "platform/paste_desk.h"

class QMimeData;

namespace nork {

class ClipboardSource;

enum class ClipField {
  db,
  paused,
  keepDays,
  query,
  filter,
  kinds,
  app,
  sel,
  searching,
  adding,
  newName,
  preview,
  ocrBusy,
  note,
  // A card's picture arrived from its decoding; nothing of the history changed.
  pictures,
  // An application's icon arrived from its lookup.
  icons,
};

// A field of the history and the panel's state: an assignment that leaves
// the value as it was tells no view (the panel would be redrawn for nothing),
// while the field's follow-up still runs after every assignment.
template <typename T>
class ClipState : public Published<T, ClipField> {
 public:
  using FollowUp = std::function<void(const T& previous)>;
  using Published<T, ClipField>::Published;

  void set(T value) {
    if (value == this->get()) {
      if (followUp_) followUp_(T(this->get()));
      return;
    }
    T previous = this->get();
    Published<T, ClipField>::set(std::move(value));
    if (followUp_) followUp_(previous);
  }
  template <typename Edit>
  void update(Edit&& edit) {
    T previous = this->get();
    Published<T, ClipField>::update(std::forward<Edit>(edit));
    if (followUp_) followUp_(previous);
  }
  void setFollowUp(FollowUp followUp) { followUp_ = std::move(followUp); }

 private:
  FollowUp followUp_;
};

// An application that occurs in the current space, for the filter menu.
struct ClipAppHere {
  QString name;
  std::optional<QString> bundle;
  friend bool operator==(const ClipAppHere&, const ClipAppHere&) = default;
};

class Clip : public QObject, public Announcer<ClipField> {
  Q_OBJECT
 public:
  // `dir` is the store folder; the count of `source` at this moment is taken
  // as seen, so what is on the clipboard already is not recorded.
  Clip(ClipboardSource& source, QString dir, QObject* parent = nullptr);
  ~Clip() override;
  // Whether start() has run.
  bool running() const { return timer_ != nullptr; }

  ClipState<ClipDB> db{this, ClipField::db};
  ClipState<bool> paused{this, ClipField::paused};
  ClipState<ClipKeepDays> keepDays{this, ClipField::keepDays};
  // The panel's state; a change of the space or of a filter selects the first card.
  ClipState<QString> query{this, ClipField::query};
  ClipState<ClipFilter> filter{this, ClipField::filter};
  ClipState<QSet<QString>> kinds{this, ClipField::kinds};
  ClipState<std::optional<QString>> app{this, ClipField::app};
  ClipState<int> sel{this, ClipField::sel};
  ClipState<bool> searching{this, ClipField::searching};
  // Naming a new folder or tag: "folder" or "tag", the typed name, and the
  // entry it is for (none when started from the sidebar).
  ClipState<std::optional<QString>> adding{this, ClipField::adding};
  ClipState<QString> newName{this, ClipField::newName};
  std::optional<QString> assignTo;
  ClipState<std::optional<ClipItem>> preview{this, ClipField::preview};
  ClipState<std::optional<QString>> ocrBusy{this, ClipField::ocrBusy};
  ClipState<std::optional<QString>> note{this, ClipField::note};

  static constexpr int keep = 5000;

  // The cards' pictures, at most `pictureSide` on a side, by a stored picture's
  // name or a copied file's path; a null picture marks a source that has none.
  QCache<QString, QImage> thumbs;
  QCache<QString, QImage> icons;
  static constexpr int pictureSide = 1024;

  QString dir() const { return dir_; }
  QString imgDir() const { return dir_ + QStringLiteral("/img"); }

  // Once, at launch: folders, the hot key, and the load off the main thread;
  // once the history is read, the watcher, trim and save and the hourly pass.
  void start();
  // Started and the history read; until then nothing is trimmed or saved,
  // and what is copied meanwhile joins the history as it arrives.
  bool loaded() const { return loaded_; }
  // One step of the watcher.
  void poll();
  // Puts the entry at the front, in place of an equal older one.
  void add(ClipItem item);
  // A retention pass; the caller saves.
  void trim();
  void save();
  // Writes a save still waiting, now: the program is ending.
  void flush();
  // The program ends: the reading stops, and the save still waiting is
  // written, waited for until `deadline`.
  void finish(QDeadlineTimer deadline);
  qint64 days(const QString& kind) const { return clipDays(keepDays(), kind); }

  ClipSaver& saver() { return saver_; }
  // The most clip.json may hold, before start(); tests lower it.
  void setStoreBound(qint64 bytes) {
    storeBound_ = bytes;
    saver_.setBound(bytes);
  }

  // Listing: the sidebar's spaces and what the current space holds.
  QList<ClipFilter> spaces() const;
  QString title(const ClipFilter& space) const;
  int count(const ClipFilter& space) const;
  bool matches(const ClipItem& item, const ClipFilter& space) const;
  QList<ClipKindInfo> kindsHere() const;
  int kindCount(const QString& kind) const;
  QList<ClipAppHere> appsHere() const;
  static constexpr int visibleCap = 300;
  QList<ClipItem> visible() const;
  // The icon of the program with window class `bundle`, looked up off the
  // main thread: none while it is on its way (`iconWaiting`), and `icons` is
  // announced when one arrives. A class with none is asked again only after
  // the next change of the history.
  std::optional<QImage> icon(const std::optional<QString>& bundle);
  bool iconWaiting(const QString& bundle) const { return iconsDue_.contains(bundle); }
  static constexpr int iconSide = 64;

  // Organising.
  void pin(const QString& id);
  void toggleFolder(const QString& id, const QString& folder, std::optional<bool> on = std::nullopt);
  void toggleTag(const QString& id, const QString& tag, std::optional<bool> on = std::nullopt);
  void remove(const QString& id);
  void clearLoose();
  void create();
  void deleteFolder(const QString& id);
  void deleteTag(const QString& id);
  void recolor(const QString& id);
  // A card's drag payload: its text for other programs, its id for our own rows.
  static QMimeData* drag(const ClipItem& item);
  // Files a card dropped from this process on a folder or tag row; false refuses it.
  bool drop(const QMimeData* data, bool fromThisProcess, const std::optional<QString>& folder,
            const std::optional<QString>& tag);
  // A card's picture: the copied file's, else the stored one's. Decoded off
  // the main thread: none while it is on its way (`pictureWaiting`), and
  // `pictures` is announced when it arrives.
  std::optional<QImage> picture(const ClipItem& item);
  bool pictureWaiting(const ClipItem& item) const;
  // Where the pictures are decoded, two at a time.
  QThreadPool& pictureJobs() { return pictureJobs_; }
  static constexpr int tagColors = 8;

  // Text in pictures: reads the entry's picture off the main thread; one at a time.
  void recognize(const ClipItem& item);
  // On the main thread, when a reading has ended.
  void recognized(const QString& id, const QString& text);

  static inline const QString dragType = QStringLiteral("application/x-ua.vokalyte.clip");

  // Paste-back: puts the entry on the clipboard and, when `paste`, into the
  // window that was in front when the panel opened.
  void use(const ClipItem& item, bool paste);
  // Waits for the target to come to the front, then presses Ctrl+V.
  void pasteWhenReady(std::optional<PasteWindow> target, int tries);
  // One line of paste.log; never fails visibly.
  void log(const QString& text) const;
  // The window in front when the panel opened; none when it was our own.
  std::optional<PasteWindow> target;
  // Hides the panel; the panel sets it.
  std::function<void()> hide;

  void announce(ClipField field) override {
    if (field == ClipField::db || field == ClipField::query || field == ClipField::filter ||
        field == ClipField::kinds || field == ClipField::app)
      visible_.reset();
    if (field == ClipField::db) forgetMissingPictures();
    Q_EMIT changed(field);
  }

 Q_SIGNALS:
  void changed(ClipField field);
  // The history has been read; once.
  void historyLoaded();

 private:
  void applyLoad(ClipLoad loaded);
  // Entries the writer left out to keep the store within its bound.
  void dropOutOfBound(const QStringList& ids);
  bool loading() const { return timer_ && !loaded_; }

  ClipboardSource& source_;
  QString dir_;
  quint64 lastCount_;
  QTimer* timer_ = nullptr;
  ClipSaver saver_;
  // Pictures on their way into the history; shared with the read jobs.
  std::shared_ptr<ClipPending> pending_ = std::make_shared<ClipPending>();
  // The store did not decode at start: its pictures stay this run.
  bool keepPictures_ = false;
  bool loaded_ = false;
  qint64 storeBound_ = clipStoreBound;
  // Set when the program ends: a reading still under way stops.
  std::shared_ptr<std::atomic<bool>> stopLoad_ = std::make_shared<std::atomic<bool>>(false);
  // Tells what the writer left out, where the history is seen.
  void tellDropped(qsizetype count);
  // The visible list, made once after each change of what it depends on: every
  // view of the panel and every key asks for it.
  mutable std::optional<QList<ClipItem>> visible_;
  QList<ClipItem> listVisible() const;

  // The picture sources of a card, in turn: cache key and path.
  QList<std::pair<QString, QString>> pictureSources(const ClipItem& item) const;
  void decodePicture(const QString& key, const QString& path);
  // A source that had no picture, or a program no icon, may have one by the
  // next change of the history.
  void forgetMissingPictures();
  QSet<QString> picturesDue_;
  void lookUpIcon(const QString& bundle);
  QSet<QString> iconsDue_;
  // Last, so they are gone (their jobs ended) before anything they report to.
  QThreadPool pictureJobs_;
  QThreadPool iconJobs_;
};

// The picture in a file a user or another program can place: a regular file
// only, never waiting on a FIFO or a device, and of bounded size; scaled down
// to at most `side` on a side when `side` is above 0. None when it has none.
std::optional<QImage> readClipPicture(const QString& path, int side = 0);

}  // namespace nork
