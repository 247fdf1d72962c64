#pragma once

// The clipboard manager's controller: the history and its store, the watcher
// that turns every new copy into an entry, and retention.

#include <QCache>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>
#include <memory>

#include "clipboard/clip_capture.h"
#include "clipboard/clip_records.h"
#include "clipboard/clip_retention.h"
#include "clipboard/clip_store.h"
#include "core/published.h"

namespace nork {

class ClipboardSource;

enum class ClipField { db, paused, keepDays };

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
