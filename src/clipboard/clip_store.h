#pragma once

// clip.json on disk: the load at start and the debounced writer.

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include "clipboard/clip_records.h"

namespace nork {

struct ClipLoad {
  ClipDB db;
  // The file was there but did not decode; it was copied aside.
  bool broken = false;
};

// Reads and migrates the store; a missing or unreadable file is an empty one,
// an undecodable one is copied aside as "<name>.broken-<time>" first.
ClipLoad loadClipStore(const QString& path);

// Writes the last state it was given half a second after the last call, on a
// background thread, one write at a time and in order, whole and atomically.
class ClipSaver : public QObject {
  Q_OBJECT
 public:
  explicit ClipSaver(QString path, QObject* parent = nullptr);
  ~ClipSaver() override;

  void save(const ClipDB& db);
  // Writes a pending state now and waits until every write has ended.
  void flush();
  // Delay before a write; tests shorten it.
  void setDelay(int ms) { timer_.setInterval(ms); }

 Q_SIGNALS:
  // A write ended (whether or not the disk took it); for tests and benchmarks.
  void written();

 private:
  void startWrite();

  QString path_;
  QTimer timer_;
  QThreadPool pool_;
  ClipDB pending_;
};

}  // namespace nork
