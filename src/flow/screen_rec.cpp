#include "flow/screen_rec.h"

#include <QDir>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

#include "flow/screen_files.h"
#include "platform/screen_video.h"
#include "platform/screen_windows.h"

namespace nork {

ScreenRec::ScreenRec(QObject* parent) : QObject(parent) {}

ScreenRec::~ScreenRec() {
  // A video still running at exit is finished here, so the file stays playable.
  if (video_) video_->stop();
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
  if (windowID) {
    if (const auto where = screenWindowArea(display, *windowID)) {
      // The window's place on the screen is recorded as it shows there, so a
      // bubble over it is in the picture.
      area = *where;
      windowTitle = title;
    }
  }
  label = screenVideoLabel(windowTitle, cam);

  QDir().mkpath(screenVideoDir());
  const QString file =
      screenVideoDir() + "/." + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + ".mp4";
  auto video = std::make_shared<ScreenVideo>();
  QString error;
  if (!video->start(display, area, file, &error)) return error;
  video_ = std::move(video);
  url = file;
  this->stem = stem;
  since = QDateTime::currentDateTime();
  return std::nullopt;
}

void ScreenRec::stop() {
  if (!video_) return;
  std::shared_ptr<ScreenVideo> video = std::move(video_);
  since.reset();
  const QString file = url;
  // Finishing the file flushes the encoder and writes the MP4's index: off the
  // main thread.
  QtConcurrent::run([video] {
    video->stop();
    return video->failure();
  }).then(this, [this, file](const QString& failure) {
    if (!failure.isEmpty()) {
      std::printf("screen rec %s\n", failure.toLocal8Bit().constData());
      std::fflush(stdout);
    }
    if (done) done(file);
  });
}

}  // namespace nork
