#pragma once

// The clipboard manager's controller: the history and its store, the watcher
// that turns every new copy into an entry, and retention.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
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
  // The one controller, on the process's clipboard and under home.
  static Clip& shared();
  // Whether the program's own history has started (it is made at its first use).
  static bool started();

  // `dir` is the store folder; the count of `source` at this moment is taken
  // as seen, so what is on the clipboard already is not recorded.
  Clip(ClipboardSource& source, QString dir, QObject* parent = nullptr);
  ~Clip() override;

  Published<ClipDB, ClipField> db{this, ClipField::db};
  Published<bool, ClipField> paused{this, ClipField::paused};
  Published<ClipKeepDays, ClipField> keepDays{this, ClipField::keepDays};
  // The panel's state; a change of the space or of a filter selects the first card.
  Published<QString, ClipField> query{this, ClipField::query};
  Published<ClipFilter, ClipField> filter{this, ClipField::filter};
  Published<QSet<QString>, ClipField> kinds{this, ClipField::kinds};
  Published<std::optional<QString>, ClipField> app{this, ClipField::app};
  Published<int, ClipField> sel{this, ClipField::sel};
  Published<bool, ClipField> searching{this, ClipField::searching};
  // Naming a new folder or tag: "folder" or "tag", the typed name, and the
  // entry it is for (none when started from the sidebar).
  Published<std::optional<QString>, ClipField> adding{this, ClipField::adding};
  Published<QString, ClipField> newName{this, ClipField::newName};
  std::optional<QString> assignTo;
  Published<std::optional<ClipItem>, ClipField> preview{this, ClipField::preview};
  Published<std::optional<QString>, ClipField> ocrBusy{this, ClipField::ocrBusy};
  Published<std::optional<QString>, ClipField> note{this, ClipField::note};

  static constexpr int keep = 5000;

  QCache<QString, QImage> thumbs;
  QCache<QString, QImage> icons;

  QString dir() const { return dir_; }
  QString imgDir() const { return dir_ + QStringLiteral("/img"); }

  // Once, at launch: folders, load, watcher, trim and save, the hourly pass,
  // the hot key.
  void start();
  // One step of the watcher.
  void poll();
  // Puts the entry at the front, in place of an equal older one.
  void add(ClipItem item);
  // A retention pass; the caller saves.
  void trim();
  void save();
  // Writes a save still waiting, now: the program is ending.
  void flush();
  qint64 days(const QString& kind) const { return clipDays(keepDays(), kind); }

  ClipSaver& saver() { return saver_; }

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
  // Pictures for the cards, decoded once while they stay cached.
  std::optional<QImage> thumb(const QString& name);
  std::optional<QImage> fileThumb(const QString& path);
  std::optional<QImage> icon(const std::optional<QString>& bundle);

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
  std::optional<QImage> picture(const ClipItem& item);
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

  // A short message to the user and its seconds; the application sets it.
  std::function<void(const QString&, double)> toast;

  void announce(ClipField field) override { Q_EMIT changed(field); }

 Q_SIGNALS:
  void changed(ClipField field);

 private:
  ClipboardSource& source_;
  QString dir_;
  quint64 lastCount_;
  QTimer* timer_ = nullptr;
  ClipSaver saver_;
  // Pictures on their way into the history; shared with the read jobs.
  std::shared_ptr<ClipPending> pending_ = std::make_shared<ClipPending>();
  // The store did not decode at start: its pictures stay this run.
  bool keepPictures_ = false;
};

}  // namespace nork
