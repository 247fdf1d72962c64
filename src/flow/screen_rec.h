#pragma once

// The bar's screen video: the whole screen or one window (with the camera
// bubble when asked), recorded on a worker thread and handed over, once the
// file is finished, to whoever files it.

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>

#include "core/need.h"

class QThreadPool;

namespace nork {

class ScreenVideo;

// What the video needs of whoever runs it; each is given, none has an empty
// default.
struct ScreenRecNeeds {
  // Files the finished video; on the main thread.
  Need<void(const QString& url)> done;
  // The camera bubble's window, none while it is hidden.
  Need<std::optional<quint32>()> CAMID;
};

class ScreenRec : public QObject {
  Q_OBJECT
 public:
  explicit ScreenRec(ScreenRecNeeds needs, QObject* parent = nullptr);
  ~ScreenRec() override;

  // A video runs.
  bool on() const;
  // Pictures the running video has in its file so far; 0 when idle.
  qint64 frames() const;
  // The camera bubble's window as the video sees it.
  std::optional<quint32> CAMID() const { return needs_.CAMID(); }

  // Starts a video of window `windowID` (none, or a window that is gone: the
  // whole screen) into a new hidden file under "<dataRoot>/Відео". Sets
  // `label` even when the start then fails. None on success, else why not.
  std::optional<QString> start(std::optional<quint32> windowID, bool cam, const QString& stem,
                               const QString& title);
  // Ends the video at once (`on` turns false); the file is finished off the
  // main thread, then `done` gets its path there. Does nothing when idle.
  void stop();
  // Ends the video at once and waits at most `bound` for its file to be
  // finished (true when it was); for a program on its way out. The file is
  // written in fragments, so even one not finished in time plays; this
  // object's end waits no longer than that bound either.
  bool halt(std::chrono::milliseconds bound);

  // The X display to record; empty: $DISPLAY.
  QString display;
  QString url;  // the file being written, kept after the stop
  QString label = QStringLiteral("Запис екрана");
  QString stem;
  std::optional<double> at;
  std::optional<QDateTime> since;

 Q_SIGNALS:
  // A video started or ended: `on` and `since` changed.
  void changed();

 private:
  ScreenRecNeeds needs_;
  std::shared_ptr<ScreenVideo> video_;
  // Videos halted at quit are finished on their own threads, never a shared
  // pool's that may be busy; the destructor waits for them until cutAt_.
  std::unique_ptr<QThreadPool> finishing_;
  QDeadlineTimer cutAt_;
};

}  // namespace nork
