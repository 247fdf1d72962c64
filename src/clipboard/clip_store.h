#pragma once

// clip.json on disk: the load at start and the debounced writer.

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QTimer>

#include "clipboard/clip_records.h"

namespace nork {

struct ClipLoad {
  ClipDB db;
  // The file was there but could not be read or decoded; it was copied aside.
  bool broken = false;
  // It could not even be copied aside: nothing may be written over it.
  bool unsaved = false;
  // It decoded but does not read back as it was (a key given twice, keys
  // this version does not know): it was copied aside the same way.
  bool inexact = false;
  // The oldest unprotected entries left out to keep within clipStoreBound.
  qsizetype dropped = 0;
  // The reading was called off; nothing was decided about the file.
  bool stopped = false;
};

// The most clip.json is let grow to: past it the writer drops the oldest
// unprotected entries.
inline constexpr qint64 clipStoreBound = qint64(256) << 20;

// Reads and migrates the store a run at a time, keeping no more of it than
// the bound lets stay; a missing file is an empty one, one that cannot be
// read (too large, not a regular file) or decoded, or that does not read back
// as it was, is copied aside as "<name>.broken-<time>" first. Once `stop` is
// set the reading ends soon, as `stopped`. Any thread.
ClipLoad loadClipStore(const QString& path, const std::atomic<bool>* stop = nullptr,
                       qint64 bound = clipStoreBound);

// Writes the last state it was given half a second after the last call, on a
// background thread, one write at a time and in order, whole and atomically.
class ClipSaver : public QObject {
  Q_OBJECT
 public:
  explicit ClipSaver(QString path, QObject* parent = nullptr);
  ~ClipSaver() override;

  void save(const ClipDB& db);
  // Writes a pending state now and waits until every write has ended, at
  // most until `deadline`.
  void flush(QDeadlineTimer deadline = QDeadlineTimer::Forever);
  // Delay before a write; tests shorten it.
  void setDelay(int ms) { timer_.setInterval(ms); }
  // From now on nothing is written.
  void refuse() { refused_ = true; }
  // The most the file may hold; tests lower it.
  void setBound(qint64 bytes) { bound_ = bytes; }

 Q_SIGNALS:
  // A write ended; `saved` whether the disk took it; `dropped`: the entries
  // left out to keep the store within its bound.
  void written(const QStringList& dropped, bool saved);

 private:
  void startWrite();

  QString path_;
  QTimer timer_;
  QThreadPool pool_;
  ClipDB pending_;
  bool refused_ = false;
  qint64 bound_ = clipStoreBound;
};

}  // namespace nork
