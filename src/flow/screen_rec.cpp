#include "flow/screen_rec.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSemaphore>
#include <QThreadPool>
#include <QUuid>
#include <algorithm>
#include <climits>
#include <cstdio>

#include "core/async.h"
#include "flow/screen_files.h"
#include "platform/screen_video.h"
#include "platform/screen_windows.h"

namespace nork {

ScreenRec::ScreenRec(ScreenRecNeeds needs, QObject* parent)
    : QObject(parent), needs_(std::move(needs)), finishing_(std::make_unique<QThreadPool>()) {}

ScreenRec::~ScreenRec() {
  // A video still running at exit is finished here, so the file stays playable.
  if (video_) video_->stop();
  // One halted at quit gets what is left of its wait and no more: an encoder
  // that hangs must not hold the quit. Past it, its thread goes with the
  // process, and the file, written in fragments, plays as far as it got.
  if (!finishing_->waitForDone(int(std::min<qint64>(cutAt_.remainingTime(), INT_MAX))))
    (void)finishing_.release();
}

bool ScreenRec::on() const {
  return video_ != nullptr;
}

qint64 ScreenRec::frames() const {
  return video_ ? video_->stats().frames : 0;
}

std::optional<QString> ScreenRec::start(std::optional<quint32> windowID, bool cam, const QString& stem,
                                        const QString& title) {
  QRect area;  // empty: the whole screen
  std::optional<QString> windowTitle;
  quint32 target = 0;
  bool covered = false;
  if (windowID) {
    if (const auto where = screenWindowArea(display, *windowID)) {
      // The window alone, wherever it goes: what lies over it (our own
      // panels and toasts, other windows) stays out of the picture, but for
      // the camera's bubble when it was asked for.
      area = *where;
      covered = cam && needs_.CAMID().has_value();
      target = *windowID;
      windowTitle = title;
    }
  }
  label = screenVideoLabel(windowTitle, cam);

  QDir().mkpath(screenVideoDir());
  const QString file =
      screenVideoDir() + "/." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".mp4";
  auto video = std::make_shared<ScreenVideo>();
  QString error;
  if (!video->startWindow(display, target, area, file, &error, covered)) return error;
  video_ = std::move(video);
  url = file;
  this->stem = stem;
  since = QDateTime::currentDateTime();
  // Should the program not live to file it, the next start does.
  noteScreenVideo(file, stem, label, at);
  Q_EMIT changed();
  return std::nullopt;
}

bool ScreenRec::halt(std::chrono::milliseconds bound) {
  if (!video_) return true;
  std::shared_ptr<ScreenVideo> video = std::move(video_);
  since.reset();
  Q_EMIT changed();
  cutAt_ = QDeadlineTimer(bound);
  auto ended = std::make_shared<QSemaphore>();
  asyncRun(finishing_.get(), [video, ended] {
    video->stop();
    ended->release();
  });
  return ended->tryAcquire(1, int(std::min<qint64>(bound.count(), INT_MAX)));
}

void ScreenRec::stop() {
  if (!video_) return;
  std::shared_ptr<ScreenVideo> video = std::move(video_);
  since.reset();
  Q_EMIT changed();
  const QString file = url;
  // Finishing the file flushes the encoder and writes the MP4's index: off the
  // main thread.
  onResultReady(asyncRun([video] {
                  video->stop();
                  return video->failure();
                }),
                this, [this, file](const QString& failure) {
                  if (!failure.isEmpty()) {
                    std::printf("screen rec %s\n", failure.toLocal8Bit().constData());
                    std::fflush(stdout);
                  }
                  needs_.done(file);
                });
}

}  // namespace nork
