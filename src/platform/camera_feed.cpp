/*
 * Streams the default camera's frames as shrunken images. Frames pass from the camera through the
 * capture session to the sink, whose handler converts each and posts it to the receiver's thread.
 * start() connects that handler before it switches the camera on, so no early frame is missed.
 */
#include "platform/camera_feed.h"

#include <QtCore/QPointer>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoSink>

namespace nork {

namespace {

class QtCameraFeed final : public CameraFeed {
 public:
  QtCameraFeed(const QCameraDevice& device, int longest) : camera_(device), longest_(longest) {
    session_.setCamera(&camera_);
    session_.setVideoSink(&sink_);
  }
  ~QtCameraFeed() override { camera_.stop(); }

  bool usable() const { return camera_.error() == QCamera::NoError; }

  void start(QObject* context, std::function<void(const QImage&)> picture) override {
    const QPointer<QObject> to(context);
    // Copied so that the handler captures plain values and not this.
    const int longest = longest_;
    // Frames may come on the media backend's thread: they are made small there
    // and only the small picture travels.
    QObject::connect(
        &sink_, &QVideoSink::videoFrameChanged, &sink_,
        [to, picture, longest](const QVideoFrame& frame) {
          QImage image = frame.toImage();
          if (image.isNull() || !to) return;
          // Only shrinks, keeping proportions: with longest 640, 1280x720 becomes 640x360 and
          // 320x240 is left alone.
          if (std::max(image.width(), image.height()) > longest)
            image = image.scaled(longest, longest, Qt::KeepAspectRatio, Qt::SmoothTransformation);
          // The queued call runs picture from the event loop of the receiver's thread, which must
          // therefore be running one. The image is captured by value and outlives the frame.
          QMetaObject::invokeMethod(
              to, [picture, image] { picture(image); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    camera_.start();
  }

 private:
  QCamera camera_;
  QMediaCaptureSession session_;
  QVideoSink sink_;
  int longest_;
};

}  // namespace

std::unique_ptr<CameraFeed> openDefaultCamera(int longest) {
  const QCameraDevice device = QMediaDevices::defaultVideoInput();
  if (device.isNull()) return nullptr;
  auto feed = std::make_unique<QtCameraFeed>(device, longest);
  if (!feed->usable()) return nullptr;
  return feed;
}

}  // namespace nork
